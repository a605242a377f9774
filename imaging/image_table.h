// Image services, inside the imaging layer only: the table of loaded
// images and the one lock that guards it.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <mutex>

#include "imaging/image_services.h"

struct LoadedImage {
  QImage image;
  IMAGEINFO info;
};

// The application's imaging lock (g_imagingLock).
std::mutex& ImagingMutex();
// The image of a handle, shared with the caller; null when not loaded.
std::shared_ptr<const LoadedImage> FindImage(int32_t handle);
// Puts a processed image in the place of the handle's (its size and depth
// follow); false when the handle is not loaded.
bool ReplaceImage(int32_t handle, QImage image);
