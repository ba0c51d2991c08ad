// The front end's calls for screen images.
#include "game/slots/imagecalls.h"

namespace
{
ImageCalls s_images = {};
}

void ImageCallsSet(const ImageCalls* calls)
{
    // The table is replaced whole; after a null argument both pointers are null again.
    s_images = calls ? *calls : ImageCalls{};
}

ObjectID GameImageCreate(Texture* picture, float left, float top, float right, float bottom,
                         const uint8_t rgba[4])
{
    // Each call checks its own pointer, so a table may fill in only one.
    if (!s_images.create) return NULL_OBJECTID;
    return s_images.create(picture, left, top, right, bottom, rgba);
}

void GameImageShow(const ObjectID& image, bool show)
{
    if (s_images.show) s_images.show(image, show);
}
