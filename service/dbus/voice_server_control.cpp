#include "service/dbus/voice_server_control.h"

#include "service/dbus/control_errors.h"
#include "service/server/voice_server.h"

namespace vocilex {
namespace {

VoiceServer& Server() {
  VoiceServer* server = VoiceServer::GetInstance();
  if (!server) throw ControlFailure{kControlUnexpected, "the voice server is not running"};
  return *server;
}

void Check(ServerResult result) {
  if (result == kServerOk) return;
  if (result == kServerInvalidArg) throw ControlFailure{kControlInvalidArg, "argument out of range"};
  throw ControlFailure{result, "the voice server refused the call"};
}

}  // namespace

void VoiceServerControl::SrvUpdate() { Server().SrvUpdate(); }
std::vector<std::string> VoiceServerControl::SrvGetErrors() { return Server().SrvGetErrors(); }
void VoiceServerControl::MonitorSet(bool on) { Server().MonitorSet(on); }
void VoiceServerControl::MonitorSetVolume(unsigned percent) { Server().MonitorSetVol(percent); }
void VoiceServerControl::CliStart() { Server().CliOnStart(); }
void VoiceServerControl::CliClose() { Server().CliOnStop(); }
void VoiceServerControl::EffectSetActive(int slot) { Check(Server().EffectSetActive(slot)); }
void VoiceServerControl::EffectSelect(int slot, const std::string& effectName) {
  Check(Server().EffectSelect(static_cast<uint32_t>(slot), effectName));
}
void VoiceServerControl::BackSetActive(int slot) { Check(Server().BackSetActive(slot)); }
void VoiceServerControl::BackSelect(int slot, const std::string& fileName) {
  Check(Server().BackSoundSelect(static_cast<uint32_t>(slot), fileName));
}
void VoiceServerControl::BackSetVolume(int slot, unsigned percent) {
  Check(Server().BackSetVolume(static_cast<uint32_t>(slot), percent));
}
void VoiceServerControl::EmoticPlay(int slot) { Check(Server().EmoticPlay(static_cast<uint32_t>(slot))); }
void VoiceServerControl::EmoticStop(int slot) { Check(Server().EmoticStop(static_cast<uint32_t>(slot))); }
void VoiceServerControl::EmoticSelect(int slot, const std::string& relativePath) {
  Check(Server().EmoticSelect(static_cast<uint32_t>(slot), relativePath));
}
void VoiceServerControl::EmoticStopAll() { Server().EmoticStopAll(); }
std::vector<int32_t> VoiceServerControl::EmoticsStatus() { return Server().EmoticsStatus(); }
std::vector<int16_t> VoiceServerControl::OsciData() { return Server().TakeOsciData(); }
void VoiceServerControl::RecStart() { Server().RecordStart(); }
void VoiceServerControl::RecStop() { Server().RecordStop(); }
bool VoiceServerControl::RecSave(const std::string& path) { return Server().RecordSave(path) == kServerOk; }

}  // namespace vocilex
