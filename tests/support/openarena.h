// The third-party corpus: OpenArena's maps and textures (Debian packages
// openarena-081-maps, openarena-081-textures, openarena-data), unpacked once
// per machine into a folder under /tmp that later test runs reuse.
#pragma once
#include <string>
#include <vector>

// The folder "maps" of openarena-081-maps unpacked; empty when the package is missing.
std::string OpenArenaMapFolder();
// Every map file of openarena-081-maps, sorted by name; empty when the package is missing.
std::vector<std::string> OpenArenaMaps();
// A folder holding "textures/..." of openarena-data and openarena-081-textures; empty when missing.
std::string OpenArenaTextureFolder();
// The same with the shader scripts ("scripts/...") and models ("models/...") beside them, as a
// game mounts its data: what a level loader that reads scripts finds; empty when missing.
std::string OpenArenaDataFolder();
// A reference camera flight (bench/paths/<map>.path.csv): one eye and target a frame, in the
// map file's axes (z up); empty when the file cannot be read.
struct CameraPathFrame
{
    float eye[3], target[3];
};
std::vector<CameraPathFrame> ReadCameraPath(const std::string& file);
// What to tell when the corpus is missing.
inline const char* OpenArenaMissing()
{
    return "OpenArena data missing: run tools/install-deps.sh test (openarena-081-maps, "
           "openarena-081-textures, openarena-data, unzip)";
}
