#include "gui/common/word_eliding_delegate.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <algorithm>

namespace vocilex {
namespace {

const QChar kEllipsis(0x2026);

}  // namespace

QString ElideLongestWordsFirst(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  QStringList words = text.split(QLatin1Char(' '));
  // The letters each word keeps; a shortened word shows them and the ellipsis.
  std::vector<qsizetype> kept;
  for (const QString& word : words) kept.push_back(word.size());
  const auto joined = [&] {
    QStringList shown;
    for (qsizetype i = 0; i < words.size(); ++i) {
      const size_t k = static_cast<size_t>(i);
      shown << (kept[k] < words[i].size() ? words[i].left(kept[k]) + kEllipsis : words[i]);
    }
    return shown.join(QLatin1Char(' '));
  };
  QString shown = text;
  while (metrics.horizontalAdvance(shown) > width) {
    // The word with the most letters left loses one; a word of one letter is left alone.
    const auto longest = std::max_element(kept.begin(), kept.end());
    if (*longest <= 1) break;
    --*longest;
    shown = joined();
  }
  return metrics.elidedText(shown, Qt::ElideRight, width);
}

void WordElidingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QWidget* widget = cell.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  // The room the style gives the text: the text rectangle less its margins on both sides.
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  cell.text = ElideLongestWordsFirst(cell.text, cell.fontMetrics, textRect.width() - 2 * margin);
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

}  // namespace vocilex
