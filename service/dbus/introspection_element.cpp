/*
 * Cuts the interface element, both tags included, out of a UTF-8 introspection document by plain
 * text search, without parsing the XML.
 */
#include "service/dbus/introspection_element.h"

namespace vocilex {

QString IntrospectionInterfaceElement(const char* document) {
  const QString text = QString::fromUtf8(document);
  const qsizetype begin = text.indexOf(QLatin1String("<interface"));
  const QLatin1String endTag("</interface>");
  const qsizetype end = text.indexOf(endTag);
  // A missing end tag gives -1, which is below any valid start, so this one test covers it too.
  if (begin < 0 || end < begin) return {};
  return text.mid(begin, end + endTag.size() - begin) + QLatin1Char('\n');
}

}  // namespace vocilex
