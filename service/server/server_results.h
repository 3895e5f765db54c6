#pragma once
// Result codes of VoiceServer's start and operations, with the values that callers and the
// log have always seen (HRESULT numbering).

#include <cstdint>

namespace vocilex {

using ServerResult = uint32_t;

inline constexpr ServerResult kServerOk = 0;
// A caller's argument is out of range (a slot number); nothing was changed.
inline constexpr ServerResult kServerInvalidArg = 0x80070057;
// The recording could not be written.
inline constexpr ServerResult kServerRecSaveFailed = 0xFFFFFFFF;
// Start failures.
inline constexpr ServerResult kServerNoVirtualCard = 0x800F0225;
inline constexpr ServerResult kServerEngineFailed = 0x8000FFFF;
inline constexpr ServerResult kServerNameTimeout = 0x800705B4;
// The bus refused the service's name for another reason than another owner.
inline constexpr ServerResult kServerNameFailed = 0x80004005;

}  // namespace vocilex
