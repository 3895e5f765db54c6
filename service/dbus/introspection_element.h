#pragma once
// The <interface> element of one of our introspection documents (resources/dbus), which is
// what a QDBusVirtualObject answers: Qt adds the node around it.

#include <QString>

namespace vocilex {

// Empty when the document has no interface element.
QString IntrospectionInterfaceElement(const char* document);

}  // namespace vocilex
