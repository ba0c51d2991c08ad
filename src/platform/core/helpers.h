// Small helpers shared by the loaders and the entities.
#pragma once
#include <cstdint>
#include <string>

// The whole file, bytes as they are; 0 when unreadable
int FileReadAll(const char* path, std::string& out);
int RandomInt(int lo, int hi);                          // lo..hi from the runtime's generator
void FlagsSet(uint32_t* flags, uint32_t mask, bool on); // sets or clears the mask bits
