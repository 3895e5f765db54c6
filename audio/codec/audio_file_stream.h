#pragma once
// One sound file, read into memory and decoded by the decoder its content calls for.

#include <memory>
#include <string>
#include <string_view>

#include "audio/codec/audio_stream.h"
#include "audio/codec/sound_file_bytes.h"

namespace vocilex {

class AudioFileStream : public AudioStream {
 public:
  AudioFileStream() = default;
  ~AudioFileStream() override;

  // Reads the file (ReadSoundFile) and opens it (OpenSoundBytes). Not real-time safe.
  ACErrorNum OpenMediaFile(std::string_view path);
  // Opens a sound file read before, which other streams may play too (whatever was open is
  // closed first), and decodes its first blocks. A RIFF/WAVE file is decoded as WAV and MPEG
  // audio as MP3, whatever the file's name; anything else is AC_ERR_FORMAT. name: the file's
  // name and extension, without its folder. Not real-time safe.
  ACErrorNum OpenSoundBytes(SoundFileBytes bytes, std::string name);
  // Releases decoder and file. Safe when closed. Not while another thread mixes.
  void Close();
  // Exchanges what the two streams play (file, decoder and its position, mixing scratch); the
  // playing flags and volumes stay. Does not allocate. Not while another thread mixes either.
  void SwapSound(AudioFileStream& other);

  // Taking part in mixing and not yet at its end. Real-time safe.
  bool IsPlaying();
  // Adds count samples of the sound, at its volume, to destination. Real-time safe.
  void MixInto(int16_t* destination, size_t count);

  bool isOpen() const { return isOpen_; }
  // The file's name and extension, without its folder.
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<AudioCodecBse> ownedCodec_;
  SoundFileBytes file_;
  std::string name_;
  bool isOpen_ = false;
};

// Opens the file in a temporary stream and tells whether it would play.
ACErrorNum CheckMediaFile(std::string_view path);

}  // namespace vocilex
