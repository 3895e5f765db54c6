#pragma once
// The names under which the programs of Vocilex find each other on the session bus. Owning a
// well-known name is what marks a running instance:
//   org.vocilex.Server      the voice service is working (owned once everything is loaded)
//   org.vocilex.Gui         a GUI runs (one at a time); the service watches it to see the GUI end
//   org.vocilex.TestServer  the effect test server runs (one at a time)

namespace vocilex {

inline constexpr char kServerBusName[] = "org.vocilex.Server";
inline constexpr char kGuiBusName[] = "org.vocilex.Gui";
inline constexpr char kTestServerBusName[] = "org.vocilex.TestServer";
inline constexpr char kControlObjectPath[] = "/VocilexControl";
inline constexpr char kControlInterface[] = "org.vocilex.IVocilexControl";

}  // namespace vocilex
