// Irrlicht's Quake II loader for the model peer.
#pragma once

bool IrrlichtStart();                   // a null-driver device and its MD2 loader
bool IrrlichtLoadMD2(const char* path); // reads the file into a mesh and frees it
void IrrlichtStop();
