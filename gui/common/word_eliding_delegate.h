#pragma once
// List rows that are cut to their column must stay apart: texts of one kind often differ only
// in a short word ("Background 1 Volume +", "Background 2 Volume +", "... Volume -"), which a
// cut at the end or in the middle takes out. These cuts shorten the longest words first, so that
// numbers, signs and short words stay: "Backgr… 1 Volu… +".

#include <QFontMetrics>
#include <QString>
#include <QStyledItemDelegate>

namespace vocilex {

// The text cut to `width` pixels, its longest words shortened first (each keeps its first
// letter and gets "…"); the text itself when it fits. What still does not fit is cut at its end.
QString ElideLongestWordsFirst(const QString& text, const QFontMetrics& metrics, int width);

// An item delegate that cuts its cells' texts that way. Give the items their full texts as tool
// tips.
class WordElidingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vocilex
