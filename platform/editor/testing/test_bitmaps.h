// Bitmaps for the toolkit's own tests: FindEditorResource answers these ids.
#pragma once

namespace editortest {

enum TestBitmap : long {
  kStrip = 1,      // 20 x 200: ten images of 20
  kTrack = 2,      // 20 x 100
  kHandle = 3,     // 16 x 10
  kCorrupt = 4,    // bytes that are not a PNG
  kTruncated = 5,  // a PNG cut short
  kMissing = 99,   // no such resource
};

}  // namespace editortest
