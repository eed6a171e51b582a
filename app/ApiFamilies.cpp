/*
 * Gives the one-line description of a script interface family, found by name in a constant table.
 * WriteApiDocs asks for every listed family first and throws, before writing anything, if one has
 * no line; after that it uses the texts in its summary table and under each heading. The names
 * must therefore equal those passed to ApiListing::Mark, capitals and spaces included. A line for
 * a family that is not listed does no harm: nobody asks for it.
 */
#include "app/ApiFamilies.h"

#include <cstring>

namespace {

// Both members point at string literals, so the table can be constexpr and the pointers handed out
// stay valid for the whole run.
struct FamilyLine {
  const char* family;  // the extension's name (ScriptSetup.cpp, BindingTable.cpp)
  // Goes unchanged into a Markdown table cell, so backticks work as code marks, while a "|" or a
  // line break would split the row.
  const char* description;
};

// In registration order; one line each, as the reader of the reference sees it.
constexpr FamilyLine kFamilies[] = {
    {"Array", "`array<T>` (and `T[]`): the game's own array, with the add-on's interface."},
    {"Math", "The math functions: `sin`, `cos`, `atan2`, `sqrt`, `abs`, `floor`, ..."},
    {"String", "`string`: the game's own string, with the add-on's interface."},
    {"String Utils", "`formatInt`, `parseFloat`, `split`, `join` and the other string helpers."},
    {"Printing", "`print` and `println` of any value to standard output."},
    {"Math types", "`PI`, `PI2`, `RAD2DEG`, `DEG2RAD`."},
    {"Time", "`Timespan`, `Timestamp` and the `Time` namespace: now, totals, conversions."},
    {"Vec2", "`sf::Vec2`: a 2D vector of floats, with arithmetic, length and angle."},
    {"Vec3", "`sf::Vec3`: a 3D vector of floats."},
    {"Rect", "`sf::Rect`: a rectangle of floats, with `Contains` and `Intersects`."},
    {"View", "`sf::View`: the part of the world a renderer shows."},
    {"Renderer", "`sf::Renderer`: what the Draw hooks get, to draw drawables and set the view."},
    {"Color", "`sf::Color`: red, green, blue and alpha, and the named colours."},
    {"Texture", "`sf::Texture`: an image for sprites (from `Resources::GetTexture`)."},
    {"CircleShape", "`sf::CircleShape`: a drawable circle (or regular polygon)."},
    {"RectangleShape", "`sf::RectangleShape`: a drawable rectangle."},
    {"ConvexShape", "`sf::ConvexShape`: a drawable convex polygon of points."},
    {"Sprite", "`sf::Sprite`: a drawable texture, or part of one."},
    {"Font", "`sf::Font`: a font for texts (from `Resources::GetFont`)."},
    {"Text", "`sf::Text`: a drawable text."},
    {"Music", "`sf::Music`: music streamed from a file."},
    {"Sound", "`sf::Sound` and `sf::SoundBuffer`: short sounds held in memory."},
    {"Listener", "`sf::Listener`: the global volume and where the sound is heard from."},
    {"Keyboard", "`sf::Keyboard`: the keys and whether one is held."},
    {"Joystick", "`sf::Joystick`: joysticks, their buttons and axes."},
    {"Mouse", "`sf::Mouse`: the buttons and the pointer's position."},
    {"Resources",
     "The `Resources` namespace: shared, counted handles to textures, sounds, "
     "music and fonts."},
    {"Entity",
     "`ScriptEntity`, the class a level's scripted entities derive from, and its "
     "native half `EntityType_t`."},
    {"Game state",
     "`Robot`, `Board` and `Level`: the current level's robot, board and file, read-only."},
    {"Dictionary",
     "`dictionary` and `dictionaryValue`: the game's own, with the add-on's interface."},
    {"Random", "`Random::Int`, `Random::Float` and `Random::Seed`: one seedable generator."},
    {"Storage", "`Storage`: the player's saved values (`save.json`), kept between runs."},
    {"ScriptHooks", "`Hooks::Add` and `Hooks::Remove`: bind methods of a script object to hooks."},
    {"Game", "`LoadLevel` and what else the game adds when it starts."},
};

}  // namespace

// A linear search that stops at the first match, so a second line for the same family would have
// no effect. The comparison is of whole strings: "Math" does not find "Math types".
const char* ApiFamilyDescription(const std::string& family) {
  for (const FamilyLine& line : kFamilies)
    if (family == line.family) return line.description;
  // Callers must test for null before they stream the result, as WriteApiDocs does in its first
  // pass.
  return nullptr;
}
