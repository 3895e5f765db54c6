#pragma once
// The introspection of org.vocilex.IVocilexControl, compiled in from resources/dbus.

namespace vocilex {

// The whole document, <node> included.
const char* ControlIntrospectionDocument();

}  // namespace vocilex
