#include "script_api/SoundPreserver.h"

#include <SFML/Audio/Sound.hpp>
#include <SFML/System/Time.hpp>

using namespace AngelScript;

namespace {

// The copy keeps buffer, volume, pitch, loop, position and the other source settings;
// the library's copy starts stopped, so the playback is kept beside it.
struct KeptSound {
  explicit KeptSound(const sf::Sound& playing)
      : sound(playing), status(playing.getStatus()), offset(playing.getPlayingOffset()) {}
  sf::Sound sound;
  sf::Sound::Status status;
  sf::Time offset;
};

}  // namespace

void SoundPreserver::Store(CSerializedValue* value, void* address) {
  value->SetUserData(new KeptSound(*static_cast<const sf::Sound*>(address)));
}

void SoundPreserver::Restore(CSerializedValue* value, void* address) {
  const auto* kept = static_cast<const KeptSound*>(value->GetUserData());
  if (!kept) return;
  auto* sound = static_cast<sf::Sound*>(address);
  *sound = kept->sound;
  // A buffer freed since the store has left the copy without one: nothing to play.
  if (kept->status == sf::Sound::Stopped || !sound->getBuffer()) return;
  sound->play();
  sound->setPlayingOffset(kept->offset);
  if (kept->status == sf::Sound::Paused) sound->pause();
}

void SoundPreserver::CleanupUserData(CSerializedValue* value) {
  delete static_cast<KeptSound*>(value->GetUserData());
  value->SetUserData(nullptr);
}
