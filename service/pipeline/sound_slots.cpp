// Background-sound and fun-sound slots of VcxIOStream. Service thread; sounds are read ahead on
// any thread.

#include <algorithm>
#include <filesystem>
#include <memory>

#include "audio/base/log.h"
#include "service/pipeline/vcx_io_stream.h"

namespace vocilex {

namespace {

// Reads the file once and opens it on both sides of a slot, which share its bytes. On any
// failure both sides are closed, so the slot is either fully loaded or empty: the previous
// sound must not go on in one side only. Runs outside the slot locks: the engine thread only
// tries them, and every sound of the kind would drop out while a large file is read.
ACErrorNum ReadBothSides(SoundSlot& slot, const std::string& path) {
  SoundFileBytes bytes;
  ACErrorNum result = ReadSoundFile(path, bytes);
  const std::string name = std::filesystem::path(path).filename().string();
  if (result == AC_OK) result = slot.monitorSide.OpenSoundBytes(bytes, name);
  if (result == AC_OK) result = slot.virtualSide.OpenSoundBytes(std::move(bytes), name);
  if (result != AC_OK) {
    slot.monitorSide.Close();
    slot.virtualSide.Close();
  }
  return result;
}

}  // namespace

void VcxIOStream::PrepareSound(const std::string& path) {
  if (path.empty()) return;
  PreparedSound prepared{path, AC_OK, std::make_unique<SoundSlot>()};
  prepared.result = ReadBothSides(*prepared.sound, path);
  std::lock_guard lock(preparedLock_);
  prepared_.push_back(std::move(prepared));
}

void VcxIOStream::DropPreparedSounds() {
  std::vector<PreparedSound> dropped;  // released outside the lock
  std::lock_guard lock(preparedLock_);
  dropped.swap(prepared_);
}

ACErrorNum VcxIOStream::TakeOrReadSound(const std::string& path, SoundSlot& sound) {
  std::unique_ptr<SoundSlot> ready;
  ACErrorNum result = AC_OK;
  {
    std::lock_guard lock(preparedLock_);
    const auto found = std::find_if(prepared_.begin(), prepared_.end(),
                                    [&](const PreparedSound& prepared) { return prepared.path == path; });
    if (found != prepared_.end()) {
      ready = std::move(found->sound);
      result = found->result;
      prepared_.erase(found);
    }
  }
  if (ready) {
    sound.SwapSound(*ready);
  } else {
    result = ReadBothSides(sound, path);
  }
  // The block length may have changed since the file was read ahead.
  if (result == AC_OK && workBytes_ > 0) sound.PrepareMix(workBytes_ / 2);
  return result;
}

ACErrorNum VcxIOStream::BsLoad(int slot, const std::string& path) {
  LogEnter("VcxIOStream::BsLoad", "%d, %s", slot, path.c_str());
  if (!ValidSoundSlot(slot, kBackSoundSlotCount)) return AC_ERR_OPEN;
  auto loaded = std::make_unique<SoundSlot>();
  const ACErrorNum result = TakeOrReadSound(path, *loaded);
  loaded->monitorSide.SetLoop(true);
  loaded->virtualSide.SetLoop(true);
  std::string name = loaded->monitorSide.isOpen() ? loaded->monitorSide.name() : std::string();
  {
    std::lock_guard lock(soundNamesLock_);
    backSoundFiles_[slot].swap(name);
  }
  {
    std::lock_guard lock(backSoundLock_);
    SoundSlot& sound = backSounds_[slot];
    sound.SwapSound(*loaded);
    sound.monitorSide.playing = result == AC_OK;
    sound.virtualSide.playing = result == AC_OK;
  }
  // loaded now holds the previous sound, released here outside the lock.
  LogLeave("VcxIOStream::BsLoad", "%s", AudioCodecErrorText(result).c_str());
  return result;
}

void VcxIOStream::BsUnLoad(int slot) {
  LogEnter("VcxIOStream::BsUnLoad", "%d", slot);
  if (ValidSoundSlot(slot, kBackSoundSlotCount)) {
    {
      std::lock_guard lock(soundNamesLock_);
      backSoundFiles_[slot].clear();
    }
    SoundSlot removed;  // released after the lock, like a replaced sound
    std::lock_guard lock(backSoundLock_);
    backSounds_[slot].SwapSound(removed);
    CloseSlot(backSounds_[slot]);
  }
  LogLeave("VcxIOStream::BsUnLoad");
}

void VcxIOStream::BsSetVolume(int slot, unsigned percent) {
  if (!ValidSoundSlot(slot, kBackSoundSlotCount)) return;
  const uint16_t volume = static_cast<uint16_t>(percent > 100 ? 100 : percent);
  backSounds_[slot].monitorSide.volume = volume;
  backSounds_[slot].virtualSide.volume = volume;
}

void VcxIOStream::BsSetActive(int slot) {
  LogPoint("VcxIOStream::BsSetActive", "%d", slot);
  activeBackSound = ValidSoundSlot(slot, kBackSoundSlotCount) ? slot : kNoSlot;
}

std::string VcxIOStream::BsGetFileName(int slot) {
  if (!ValidSoundSlot(slot, kBackSoundSlotCount)) return {};
  std::lock_guard lock(soundNamesLock_);
  return backSoundFiles_[slot];
}

ACErrorNum VcxIOStream::EmsLoad(int slot, const std::string& path) {
  LogEnter("VcxIOStream::EmsLoad", "%d, %s", slot, path.c_str());
  if (!ValidSoundSlot(slot, kFunSoundSlotCount)) return AC_ERR_OPEN;
  auto loaded = std::make_unique<SoundSlot>();
  const ACErrorNum result = TakeOrReadSound(path, *loaded);
  {
    std::lock_guard lock(soundNamesLock_);
    funSoundPaths_[slot] = result == AC_OK ? path : std::string();
  }
  {
    std::lock_guard lock(funSoundLock_);
    SoundSlot& sound = funSounds_[slot];
    sound.SwapSound(*loaded);
    sound.monitorSide.playing = false;
    sound.virtualSide.playing = false;
    ClearFunSoundBits(SlotBit(slot));
  }
  LogLeave("VcxIOStream::EmsLoad", "%s", AudioCodecErrorText(result).c_str());
  return result;
}

void VcxIOStream::EmsUnLoadFrom(int firstSlot) {
  for (int slot = firstSlot < 0 ? 0 : firstSlot; slot < kFunSoundSlotCount; ++slot) {
    {
      std::lock_guard lock(soundNamesLock_);
      funSoundPaths_[slot].clear();
    }
    SoundSlot removed;  // released after the lock, like a replaced sound
    std::lock_guard lock(funSoundLock_);
    funSounds_[slot].SwapSound(removed);
    CloseSlot(funSounds_[slot]);
    ClearFunSoundBits(SlotBit(slot));
  }
}

std::string VcxIOStream::EmsGetPath(int slot) {
  if (!ValidSoundSlot(slot, kFunSoundSlotCount)) return {};
  std::lock_guard lock(soundNamesLock_);
  return funSoundPaths_[slot];
}

void VcxIOStream::EmsPlay(int slot) {
  LogPoint("VcxIOStream::EmsPlay", "%d", slot);
  if (!ValidSoundSlot(slot, kFunSoundSlotCount)) return;
  // Rewinding under the lock: the engine thread must not be mixing these streams meanwhile.
  std::lock_guard lock(funSoundLock_);
  SoundSlot& sound = funSounds_[slot];
  sound.monitorSide.Reset();
  sound.virtualSide.Reset();
  sound.monitorSide.playing = true;
  sound.virtualSide.playing = true;
  if (sound.monitorSide.isOpen()) {
    funSoundsPlaying_.fetch_or(SlotBit(slot));
    funSoundsOnMonitor_.fetch_or(SlotBit(slot));
  }
}

void VcxIOStream::EmsStop(int slot) {
  if (!ValidSoundSlot(slot, kFunSoundSlotCount)) return;
  funSounds_[slot].monitorSide.playing = false;
  funSounds_[slot].virtualSide.playing = false;
  ClearFunSoundBits(SlotBit(slot));
}

void VcxIOStream::EmsStopAll() {
  LogPoint("VcxIOStream::EmsStopAll");
  for (SoundSlot& sound : funSounds_) {
    sound.monitorSide.playing = false;
    sound.virtualSide.playing = false;
  }
  ClearFunSoundBits(~uint64_t{0});
}

std::array<bool, kFunSoundSlotCount> VcxIOStream::EmsStatus() {
  LogEnter("VcxIOStream::EmsStatus");
  // The engine thread keeps this up to date as it mixes: asking never takes the lock it
  // tries, so that a poll cannot cost a block of the sounds.
  const uint64_t playing = funSoundsPlaying_.load();
  std::array<bool, kFunSoundSlotCount> status{};
  for (int slot = 0; slot < kFunSoundSlotCount; ++slot) status[slot] = (playing & SlotBit(slot)) != 0;
  LogLeave("VcxIOStream::EmsStatus");
  return status;
}

}  // namespace vocilex
