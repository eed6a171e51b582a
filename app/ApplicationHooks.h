/*
 * Ties each hook's name to the native argument types the program passes and to the declaration a
 * script method must have. The two sides have to agree argument by argument, so a change to one
 * needs the same change to the other. The array at the end holds them all as HookInfo, one element
 * type for hooks whose template arguments differ.
 */
#pragma once
// The ten hooks that the main loop calls, with the native types it calls them with.

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <array>
#include <cstdint>

#include "base/Time.h"
#include "script/hooks/Hook.h"

// Same signature as Update: the name alone tells the two apart.
inline constexpr Hook<Timespan> kTickHook{"Tick", "void f(const Timespan&in)"};
inline constexpr Hook<Timespan> kUpdateHook{"Update", "void f(const Timespan&in)"};
// The native render target reaches the script as a handle to sf::Renderer.
inline constexpr Hook<sf::RenderTarget*> kDrawHook{"Draw", "void f(sf::Renderer@)"};
inline constexpr Hook<sf::RenderTarget*> kDrawUIHook{"DrawUI", "void f(sf::Renderer@)"};
inline constexpr Hook<sf::Keyboard::Key, bool> kKeyboardKeyHook{"Keyboard.Key",
                                                                "void f(sf::Keyboard::Key, bool)"};
// A script uint has 32 bits, hence std::uint32_t on the native side.
inline constexpr Hook<std::uint32_t, std::uint32_t, bool> kJoystickButtonHook{
    "Joystick.Button", "void f(uint, uint, bool)"};
inline constexpr Hook<std::uint32_t, sf::Joystick::Axis, float> kJoystickMovedHook{
    "Joystick.Moved", "void f(uint, sf::Joystick::Axis, float)"};
// The position is a plain value here and a read-only input reference in the script.
inline constexpr Hook<sf::Vector2f, sf::Mouse::Button, bool> kMouseButtonHook{
    "Mouse.Button", "void f(const sf::Vec2&in, sf::Mouse::Button, bool)"};
inline constexpr Hook<sf::Vector2f> kMouseMovedHook{"Mouse.Moved", "void f(const sf::Vec2&in)"};
inline constexpr Hook<std::uint32_t> kTextEnteredHook{"Text.Entered", "void f(uint)"};

// In the order they are declared.
inline constexpr std::array<HookInfo, 10> kApplicationHooks{
    kTickHook,           kUpdateHook,        kDrawHook,        kDrawUIHook,     kKeyboardKeyHook,
    kJoystickButtonHook, kJoystickMovedHook, kMouseButtonHook, kMouseMovedHook, kTextEnteredHook};
