// Linked into the fuzz executables only: they run without a display.
//
// The application's registry creates its window service when it starts, and the
// library's window, like every GL object, takes a count on a shared GL context in its
// base constructor, which opens the X display (and aborts without one). The fuzz targets
// never open that window nor draw, so these definitions, which the dynamic linker
// prefers to the library's own, leave the shared context out. Script texts that would
// create textures are refused (fuzz/ScriptFilter.h); anything else that reached GL would
// crash, and show up as a finding. The regression test links the library's real ones.
#include <SFML/Window/GlResource.hpp>

namespace sf {

GlResource::GlResource() {}
GlResource::~GlResource() {}

}  // namespace sf
