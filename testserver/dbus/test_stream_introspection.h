#pragma once
// The introspection of org.vocilex.ITestStream, compiled in from resources/dbus.

namespace vocilex {

const char* TestStreamIntrospectionDocument();

}  // namespace vocilex
