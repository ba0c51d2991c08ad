// D3DX9 utility stand-in: each part of it is its own header, all gathered here.
#pragma once
#include "sys/d3dx/d3dxmath.h"
#include "sys/d3dx/d3dxshader.h"
#include "sys/d3dx/d3dxsprite.h"
#include "sys/d3dx/d3dxtex.h"
