#pragma once
// Mixer ids: small numbers that stand for the sound server's name of a mixer, handed out
// by PaGetMixerIdByName and taken by PortMixer::Open. The same name always gets the
// same number within a process.

#include <string>

namespace vocilex {

unsigned RegisterMixerId(const std::string& mixer);
// False for a number that was never handed out.
bool LookUpMixerId(unsigned id, std::string& mixer);

}  // namespace vocilex
