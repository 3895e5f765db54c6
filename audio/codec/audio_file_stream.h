#pragma once
// One sound file, read into memory and decoded by the decoder its extension calls for.

#include <memory>
#include <string>
#include <string_view>

#include "audio/base/mapped_file.h"
#include "audio/codec/audio_stream.h"

namespace vocilex {

class AudioFileStream : public AudioStream {
 public:
  AudioFileStream() = default;
  ~AudioFileStream() override;

  // Opens a ".wav" or ".mp3" file (whatever was open is closed first) and decodes its
  // first blocks. Not real-time safe.
  ACErrorNum OpenMediaFile(std::string_view path);
  // Releases decoder and file. Safe when closed. Not while another thread mixes.
  void Close();

  // Taking part in mixing and not yet at its end. Real-time safe.
  bool IsPlaying();
  // Adds count samples of the sound, at its volume, to destination. Real-time safe.
  void MixInto(int16_t* destination, size_t count);

  bool isOpen() const { return isOpen_; }
  // The file's name and extension, without its folder.
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<AudioCodecBse> ownedCodec_;
  MappedFile file_;
  std::string name_;
  bool isOpen_ = false;
};

// Opens the file in a temporary stream and tells whether it would play.
ACErrorNum CheckMediaFile(std::string_view path);

}  // namespace vocilex
