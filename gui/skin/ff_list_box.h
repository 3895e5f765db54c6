#pragma once
// The skinned, owner-drawn list boxes of the main window. CFFListBox draws its items in the
// skin's colours and font (normal, selected, current); CDvListBox builds the fun-sound list
// on it: the item under the mouse becomes current and shows a small skinned menu button at its
// right end, and clicks are reported as signals. Clicks never change the selection: the
// program selects the items that are playing. GUI thread only.

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "gui/skin/ff_button.h"

namespace vocilex {

class CSkinParser;

class CFFListBox : public QWidget {
  Q_OBJECT

 public:
  explicit CFFListBox(QWidget* parent = nullptr);

  virtual bool LoadSkin(CSkinParser& parser, const std::string& section);
  virtual bool ApplySkin();

  // Invalidates the old and the new current item; -1 for none.
  void SetCurrentItem(int index);
  int CurrentItem() const { return current_; }
  // Selects or deselects one item, or every item with index -1; false for an index out of range.
  bool SetItemSel(int index, bool select);
  bool GetSel(int index) const;
  // Inserts at the index (-1 appends); the new index, or -1 for an index out of range.
  int InsertItem(int index, const QString& text);
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  QString ItemText(int index) const;
  // The item's rectangle in client coordinates (empty for an index out of range or scrolled away).
  QRect ItemRect(int index) const;
  // The first item whose rectangle holds the point, or -1.
  int ItemAt(const QPoint& point) const;
  int ItemHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;

 private:
  struct Item {
    QString text;
    bool selected = false;
  };
  std::vector<Item> items_;
  int current_ = -1;
  int topIndex_ = 0;
  QColor textColour_{Qt::black}, backColour_{Qt::white};
  QColor selTextColour_{Qt::white}, selBackColour_{10, 36, 106};
  QColor curTextColour_{Qt::white}, curBackColour_{Qt::black};
  std::optional<QFont> font_;
};

class CDvListBox : public CFFListBox {
  Q_OBJECT

 public:
  static constexpr unsigned kConfigButtonId = 1114;

  explicit CDvListBox(QWidget* parent = nullptr);

  // Reads max_items, skins the menu button from "[EmoticConfig]", then the list's own keys.
  bool LoadSkin(CSkinParser& parser, const std::string& section) override;
  bool ApplySkin() override;

  // The skin's item limit, -1 for none.
  int MaxItems() const { return maxItems_; }
  CFFButton& ConfigButton() { return configButton_; }
  bool ButtonShown() const { return buttonShown_; }

 signals:
  // An item was clicked.
  void itemClicked(int index);
  // The current item's menu button was clicked; the button's top-left corner on the screen.
  void configClicked(int index, QPoint screenPosition);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ShowButton(bool show);
  void ConfigClick();

  CFFButton configButton_;
  bool buttonShown_ = false;
  int maxItems_ = -1;
};

}  // namespace vocilex
