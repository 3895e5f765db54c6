// A picture of the plug-in's own resources. The PNG bytes are embedded in the plug-in (its art
// generator writes them) and decoded here with cairo from memory, without any display, so a
// plug-in loaded by a headless host can make its bitmaps before any window exists.
//
// Reference counted as the kit's bitmaps are: one reference at creation, remember() adds one,
// forget() drops one and deletes the bitmap at zero; each control keeps one. GUI thread only.
#pragma once

#include <cairo.h>

#include <cstddef>

#include "platform/editor/geometry.h"

class CDrawContext;

// One embedded resource: the bytes of a PNG file.
struct EditorResource {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// Defined once by each plug-in that has an editor (its generated art): the resource with this
// id, or an empty one when the plug-in has none.
EditorResource FindEditorResource(long resourceId);

class CBitmap {
 public:
  // A bitmap that is missing or does not decode has size 0 x 0 and draws nothing.
  explicit CBitmap(long resourceId);
  // From PNG bytes directly (tests, and resources that are not in the table).
  explicit CBitmap(EditorResource png);
  // Takes over a cairo image surface (offscreen pictures).
  explicit CBitmap(cairo_surface_t* surface);
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  long getWidth() const { return width_; }
  long getHeight() const { return height_; }
  long getResourceId() const { return resourceId_; }
  bool isLoaded() const { return surface_ != nullptr; }
  // Draws the part that starts at offset into rect.
  void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
  // Draws with the given opacity (0..1).
  void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha);

  void remember() { ++references_; }
  void forget();
  long getNbReference() const { return references_; }

  cairo_surface_t* surface() const { return surface_; }

 private:
  ~CBitmap();
  void decode(EditorResource png);

  long resourceId_ = 0;
  long width_ = 0;
  long height_ = 0;
  long references_ = 1;
  cairo_surface_t* surface_ = nullptr;
};
