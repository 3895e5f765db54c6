#pragma once
// Error numbers of the sound-file layer and the VST host, and the texts of them and of system
// error codes. Texts come from the string cache (LoadResStrings first).

#include <cstdint>
#include <string>

namespace vocilex {

// Results of the sound-file layer (codecs, file streams, WAV writer).
enum ACErrorNum : int {
  AC_OK = 0,
  AC_ERR_OPEN = 1,         // the sound file could not be opened or created
  AC_ERR_FORMAT = 2,       // the file's format is wrong
  AC_ERR_UNSUPPORTED = 3,  // the format is not supported
  AC_ERR_READ = 4,
  AC_ERR_WRITE = 5,
  AC_ERR_CONVERT = 6,
};

// Results of loading a plug-in in the VST host.
enum VcxVstErrorNum : int {
  VST_OK = 0,
  VST_ERR_LOAD = 1,       // the plug-in file could not be loaded
  VST_ERR_NOT_FOUND = 2,  // the plug-in file was not found
  VST_ERR_FORMAT = 3,     // no entry point, or the entry point returned no effect
  VST_ERR_NO_AUDIO = 4,   // the effect has no audio inputs or no audio outputs
  VST_ERR_EXCEPTION = 5,  // a fault inside the plug-in
};

// The string ids behind the texts.
constexpr unsigned kStringUndefinedError = 141;

std::string AudioCodecErrorText(int number);
std::string VcxVstErrorText(int number);

// The system's message for an error code (an errno value here); empty when the system has
// none, which is the case for every HRESULT-style code.
std::string Win32ErrorText(uint32_t code);
// Win32ErrorText of the calling thread's errno.
std::string LastWin32ErrorText();

}  // namespace vocilex
