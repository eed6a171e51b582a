#pragma once
// State preservation of sf::Sound across a reload: the sound's buffer and settings are
// kept by copying it, and a sound that was playing or paused goes on where it was.

#include <serializer.h>

struct SoundPreserver : AngelScript::CUserType {
  void Store(AngelScript::CSerializedValue* value, void* address) override;
  void Restore(AngelScript::CSerializedValue* value, void* address) override;
  void CleanupUserData(AngelScript::CSerializedValue* value) override;
};
