#pragma once
// The names under which the voice service and its GUI meet on the session bus.

namespace vocilex {

inline constexpr char kServerBusName[] = "org.vocilex.Server";
inline constexpr char kGuiBusName[] = "org.vocilex.Gui";
inline constexpr char kControlObjectPath[] = "/VocilexControl";
inline constexpr char kControlInterface[] = "org.vocilex.IVocilexControl";

}  // namespace vocilex
