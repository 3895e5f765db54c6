/*
 * Forwards each control operation to the running voice server and turns failures into thrown
 * ControlFailure values. Server() finds the target or throws, the call is made, and Check()
 * examines the result where an operation passes it on. Arguments go through unchanged, so range
 * checks are left to the server.
 */
#include "service/dbus/voice_server_control.h"

#include "service/dbus/control_errors.h"
#include "service/server/voice_server.h"

namespace vocilex {
namespace {

// The reference is used within a single call and not kept, so a later call looks the instance up
// again.
VoiceServer& Server() {
  VoiceServer* server = VoiceServer::GetInstance();
  if (!server) throw ControlFailure{kControlUnexpected, "the voice server is not running"};
  return *server;
}

// Returns silently on kServerOk; any other result leaves by exception, so nothing after a failed
// Check runs.
void Check(ServerResult result) {
  if (result == kServerOk) return;
  // Must precede the general throw, which would otherwise report the server's own code instead of
  // kControlInvalidArg.
  if (result == kServerInvalidArg)
    throw ControlFailure{kControlInvalidArg, "a slot number outside the service's slots"};
  // The server's code is passed on untranslated, so renumbering ServerResult changes what
  // ControlFailure carries.
  throw ControlFailure{result, "the voice server refused the call"};
}

}  // namespace

void VoiceServerControl::SrvUpdate() { Server().SrvUpdate(); }
std::vector<std::string> VoiceServerControl::SrvGetErrors() { return Server().SrvGetErrors(); }
void VoiceServerControl::MonitorSet(bool on) { Server().MonitorSet(on); }
void VoiceServerControl::MonitorSetVol(unsigned percent) { Server().MonitorSetVol(percent); }
void VoiceServerControl::CliStart() { Server().CliStart(); }
void VoiceServerControl::CliClose() { Server().CliClose(); }
void VoiceServerControl::EffectSetActive(int32_t slot) { Check(Server().EffectSetActive(slot)); }
void VoiceServerControl::EffectSelect(uint32_t slot, const std::string& effectName) {
  Check(Server().EffectSelect(slot, effectName));
}
void VoiceServerControl::BackSetActive(int32_t slot) { Check(Server().BackSetActive(slot)); }
void VoiceServerControl::BackSelect(uint32_t slot, const std::string& fileName) {
  Check(Server().BackSelect(slot, fileName));
}
void VoiceServerControl::BackSetVolume(uint32_t slot, unsigned percent) {
  Check(Server().BackSetVolume(slot, percent));
}
void VoiceServerControl::EmoticPlay(uint32_t slot) { Check(Server().EmoticPlay(slot)); }
void VoiceServerControl::EmoticStop(uint32_t slot) { Check(Server().EmoticStop(slot)); }
void VoiceServerControl::EmoticSelect(uint32_t slot, const std::string& relativePath) {
  Check(Server().EmoticSelect(slot, relativePath));
}
void VoiceServerControl::EmoticStopAll() { Server().EmoticStopAll(); }
std::vector<int32_t> VoiceServerControl::EmoticsStatus() { return Server().EmoticsStatus(); }
std::vector<int16_t> VoiceServerControl::OsciData() { return Server().OsciData(); }
void VoiceServerControl::RecStart() { Server().RecStart(); }
void VoiceServerControl::RecStop() { Server().RecStop(); }
// A refused save comes back as false instead of going through Check; a missing server still
// throws.
bool VoiceServerControl::RecSave(const std::string& path) { return Server().RecSave(path) == kServerOk; }

}  // namespace vocilex
