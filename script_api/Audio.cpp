/*
 * Registers SFML's audio for scripts: streamed music, sounds with their buffers, and the listener.
 * Music and Sound share two templates, one for the source properties and one for playback, so both
 * offer the same members. RegisterMusic must run before RegisterSound, because it registers the
 * SoundStatus enum that the shared properties name; Vec3 and Timespan must also be known to the
 * engine by then. Music and buffers reach scripts as uncounted handles, while a Sound is a value
 * that lives in the script's own storage.
 */
#include "script_api/Audio.h"

#include <SFML/Audio/Listener.hpp>
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Vector3.hpp>
#include <new>
#include <stdexcept>

#include "base/Time.h"
#include "script_api/Namespace.h"

using namespace AngelScript;

namespace {

// Lengths reach scripts at the library's microsecond resolution.
Timespan ToTimespan(sf::Time time) { return Timespan(time.asMicroseconds() * 1000); }

// The source properties, the same for music and sounds. The library declares them on
// its shared source base, but Loop and Status live on each kind; T picks the right one.
template <typename T>
void RegisterSourceBlock(asIScriptEngine* engine, const char* type) {
  // The get_X and set_X pairs follow AngelScript's naming for property accessors. asMETHODPR casts
  // each pointer to a member of T with the exact signature given, so functions inherited from a
  // base are called correctly on a T, and a signature that does not fit fails to compile.
  engine->RegisterObjectMethod(type, "float get_Pitch() const",
                               asMETHODPR(T, getPitch, () const, float), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set_Pitch(float)",
                               asMETHODPR(T, setPitch, (float), void), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "float get_Volume() const",
                               asMETHODPR(T, getVolume, () const, float), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set_Volume(float)",
                               asMETHODPR(T, setVolume, (float), void), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "bool get_Loop() const",
                               asMETHODPR(T, getLoop, () const, bool), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set_Loop(bool)", asMETHODPR(T, setLoop, (bool), void),
                               asCALL_THISCALL);
  // Status has no setter: it changes only through playback, by the methods below or when the
  // source reaches its end.
  engine->RegisterObjectMethod(type, "SoundStatus get_Status() const",
                               asMETHODPR(T, getStatus, () const, sf::SoundSource::Status),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "bool get_RelativeToListener() const",
                               asMETHODPR(T, isRelativeToListener, () const, bool),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set_RelativeToListener(bool)",
                               asMETHODPR(T, setRelativeToListener, (bool), void), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "float get_Attenuation() const",
                               asMETHODPR(T, getAttenuation, () const, float), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set_Attenuation(float)",
                               asMETHODPR(T, setAttenuation, (float), void), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "float get_MinDistance() const",
                               asMETHODPR(T, getMinDistance, () const, float), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set_MinDistance(float)",
                               asMETHODPR(T, setMinDistance, (float), void), asCALL_THISCALL);
  // The position is returned by value, so changing a component of the result does not move the
  // source; a script has to set the whole vector.
  engine->RegisterObjectMethod(type, "Vec3 get_Position() const",
                               asMETHODPR(T, getPosition, () const, sf::Vector3f), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set_Position(const Vec3&in)",
                               asMETHODPR(T, setPosition, (const sf::Vector3f&), void),
                               asCALL_THISCALL);
}

// Play resumes a paused source and starts a stopped one from its beginning; Pause and
// Stop of a source that is not playing do nothing.
template <typename T>
void RegisterPlaybackBlock(asIScriptEngine* engine, const char* type) {
  // Plain asMETHOD is enough because none of the three is overloaded.
  engine->RegisterObjectMethod(type, "void Play()", asMETHOD(T, play), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void Pause()", asMETHOD(T, pause), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void Stop()", asMETHOD(T, stop), asCALL_THISCALL);
}

// A track of 1.5 seconds is 1,500,000 microseconds, which ToTimespan turns into a Timespan of
// 1,500,000,000.
Timespan MusicLength(const sf::Music* music) { return ToTimespan(music->getDuration()); }

// The engine supplies memory of the registered size, so the sound is built in place, without a
// buffer; DestructSound ends it without freeing that memory.
void ConstructSound(void* memory) { new (memory) sf::Sound(); }
void DestructSound(sf::Sound* sound) { sound->~Sound(); }

// Returns the target, so that assignments can be chained in a script.
sf::Sound& AssignSound(sf::Sound* sound, const sf::Sound& other) {
  // The library's assignment detaches the old buffer before reading the other's, so a
  // sound assigned to itself would lose its buffer.
  if (sound != &other) *sound = other;
  return *sound;
}

// The sound keeps a pointer to the buffer and does not copy the samples. Null is refused before
// the sound is touched, so it keeps the buffer it had; a script cannot detach a buffer this way.
void SetSoundBuffer(sf::Sound* sound, const sf::SoundBuffer* buffer) {
  // The library takes a reference; a null handle has nothing to refer to.
  if (!buffer) throw std::invalid_argument("Null SoundBuffer given to sf::Sound::Buffer");
  sound->setBuffer(*buffer);
}

// A sound has no buffer until one is set, and its length is then zero rather than an error. The
// length is that of the samples and does not follow the pitch.
Timespan SoundLength(const sf::Sound* sound) {
  const sf::SoundBuffer* buffer = sound->getBuffer();
  return buffer ? ToTimespan(buffer->getDuration()) : Timespan(0);
}

}  // namespace

void RegisterMusic(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "sf");
  // Registered before the source properties, since get_Status returns this enum. The values come
  // from the library's own constants, so the status that getStatus returns needs no translation.
  engine->RegisterEnum("SoundStatus");
  engine->RegisterEnumValue("SoundStatus", "Stopped", sf::SoundSource::Stopped);
  engine->RegisterEnumValue("SoundStatus", "Paused", sf::SoundSource::Paused);
  engine->RegisterEnumValue("SoundStatus", "Playing", sf::SoundSource::Playing);

  // Music objects belong to the resource cache; scripts only hold handles to them.
  engine->RegisterObjectType("Music", 0, asOBJ_REF | asOBJ_NOCOUNT);
  // An uncounted type has no reference counting, so a script's handle does not keep the object
  // alive; its owner must outlast every use. No factory is registered either, so scripts cannot
  // create one.
  RegisterSourceBlock<sf::Music>(engine, "Music");
  engine->RegisterObjectMethod("Music", "uint get_ChannelCount() const",
                               asMETHODPR(sf::Music, getChannelCount, () const, unsigned int),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("Music", "uint get_SampleRate() const",
                               asMETHODPR(sf::Music, getSampleRate, () const, unsigned int),
                               asCALL_THISCALL);
  // A free function stands in for getDuration, because the library's sf::Time has to be converted
  // first. It takes the object as its first parameter, as the calling convention says.
  engine->RegisterObjectMethod("Music", "Timespan get_Length() const", asFUNCTION(MusicLength),
                               asCALL_CDECL_OBJFIRST);
  RegisterPlaybackBlock<sf::Music>(engine, "Music");
}

void RegisterSound(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "sf");
  // Also owned by the resource cache; scripts only pass it to a sound.
  engine->RegisterObjectType("SoundBuffer", 0, asOBJ_REF | asOBJ_NOCOUNT);

  // The flags state that the C++ class has a constructor, destructor, assignment operator and copy
  // constructor, which decides how the engine passes and returns it natively.
  engine->RegisterObjectType("Sound", sizeof(sf::Sound), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
  engine->RegisterObjectBehaviour("Sound", asBEHAVE_CONSTRUCT, "void f()",
                                  asFUNCTION(ConstructSound), asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectBehaviour("Sound", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructSound),
                                  asCALL_CDECL_OBJFIRST);
  // No copy constructor is registered, so the engine copies a sound by default-constructing one
  // and then assigning; AssignSound therefore also runs for copies a script never wrote as an
  // assignment.
  engine->RegisterObjectMethod("Sound", "Sound& opAssign(const Sound&in)", asFUNCTION(AssignSound),
                               asCALL_CDECL_OBJFIRST);
  RegisterSourceBlock<sf::Sound>(engine, "Sound");
  // Gives a null handle while no buffer is set. Passing that result on to another sound's
  // set_Buffer raises the exception in SetSoundBuffer, so scripts should test it first.
  engine->RegisterObjectMethod("Sound", "const SoundBuffer@ get_Buffer() const",
                               asMETHODPR(sf::Sound, getBuffer, () const, const sf::SoundBuffer*),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("Sound", "void set_Buffer(const SoundBuffer@)",
                               asFUNCTION(SetSoundBuffer), asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("Sound", "Timespan get_Length() const", asFUNCTION(SoundLength),
                               asCALL_CDECL_OBJFIRST);
  RegisterPlaybackBlock<sf::Sound>(engine, "Sound");
}

// The library keeps a single listener behind static functions, so these are global functions in a
// namespace and need no object. Whatever one script sets applies to every sound and to all other
// scripts in the process.
void RegisterListener(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "sf::Listener");
  engine->RegisterGlobalFunction("float get_GlobalVolume()",
                                 asFUNCTION(sf::Listener::getGlobalVolume), asCALL_CDECL);
  engine->RegisterGlobalFunction("void set_GlobalVolume(float)",
                                 asFUNCTION(sf::Listener::setGlobalVolume), asCALL_CDECL);
  engine->RegisterGlobalFunction("sf::Vec3 get_Position()", asFUNCTION(sf::Listener::getPosition),
                                 asCALL_CDECL);
  // setPosition, like the two setters below, also has an overload that takes three floats, so the
  // signature is spelled out to choose the vector one. The getters have a single form and need no
  // such choice.
  engine->RegisterGlobalFunction(
      "void set_Position(const sf::Vec3&in)",
      asFUNCTIONPR(sf::Listener::setPosition, (const sf::Vector3f&), void), asCALL_CDECL);
  engine->RegisterGlobalFunction("sf::Vec3 get_Direction()", asFUNCTION(sf::Listener::getDirection),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "void set_Direction(const sf::Vec3&in)",
      asFUNCTIONPR(sf::Listener::setDirection, (const sf::Vector3f&), void), asCALL_CDECL);
  engine->RegisterGlobalFunction("sf::Vec3 get_UpVector()", asFUNCTION(sf::Listener::getUpVector),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "void set_UpVector(const sf::Vec3&in)",
      asFUNCTIONPR(sf::Listener::setUpVector, (const sf::Vector3f&), void), asCALL_CDECL);
}
