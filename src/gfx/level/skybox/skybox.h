// The sky: six textures on the inside of a cube centred on the camera, drawn
// first in the frame without depth, so that it never comes nearer and
// everything drawn afterwards covers it. One sky at a time.
#pragma once

struct Texture;

// Replaces the sky: a cube of half-size size with the six faces' textures, each held
// with its own reference (the caller keeps its own); 1.
int SkyBoxInit(float size, Texture* top, Texture* bottom, Texture* front, Texture* back,
               Texture* left, Texture* right);
int SkyBoxRender();   // draws the sky when all six faces are there; 1
void SkyBoxDestroy(); // releases the faces' buffers and textures
