#pragma once
// The game's one application state: the beat, the level, the end sequence and the
// scripts around them.

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "game/BeatRules.h"
#include "game/GameClock.h"
#include "game/Level.h"
#include "game/LevelServices.h"
#include "game/LevelSources.h"
#include "game/ParticleLayer.h"
#include "game/ScriptFolder.h"
#include "resources/ResourceManager.h"
#include "state/IState.h"

namespace sf {
class Font;
class View;
}  // namespace sf

class GameState : public IState {
 public:
  // The services and the font (of the interface; null: no text) are the application's
  // and outlive the state.
  GameState(LevelServices services, const sf::Font* font,
            std::shared_ptr<const GameClock> clock = std::make_shared<SteadyGameClock>());
  ~GameState() override;

  // What the game adds to the script interface once the host has started: LoadLevel,
  // the game's hooks, and the shared class ScriptEntity in every module built. OnEnter
  // does it; tools that build scripts without a game do it themselves. Defined with the
  // rest of the script glue in GameStateApi.cpp.
  static void DeclareScriptInterface(ScriptManager& scripts);

  void OnEnter(sf::RenderTarget* target) override;
  void OnLeave(sf::RenderTarget* target) override;
  void OnEvent(const sf::Event& event) override;
  void Tick(const Timespan& step) override;
  void Update(const Timespan& elapsed) override;
  void Draw(sf::RenderTarget* target) override;
  void DrawUI(sf::RenderTarget* target) override;

  // Scripts see it as "void LoadLevel(const string&in)". Called while the level's
  // entities are walked or a level loads, it runs once that is over.
  void LoadLevel(const std::string& path);
  // Scripts' "void StartLevel(const string&in)": a load that starts the level afresh
  // (a restart, a level picked from a menu): nothing typed, no history, no end sequence.
  void StartLevel(const std::string& path);

  // Paused, the beat, the robot and the level's entities stand still and typed 0s and
  // 1s are not collected; on resuming the beat goes on from where it stood. Scripts see
  // "void PauseGame(bool)" and "bool GamePaused()".
  void SetPaused(bool paused);
  bool Paused() const { return beat.Paused(); }
  // The beat's length (one second unless set), from the next beat on; the late window,
  // the grace and the flash scale with it. Throws std::invalid_argument unless it is
  // more than 0 and at most an hour.
  void SetBeatPeriod(float seconds);
  // Appends 0s and 1s to the input as if typed (the scripts' "void TypeKeys(const
  // string&in)", for demonstrations); anything else is ignored.
  void TypeKeys(const std::string& keys);
  // Scripts' "void QuitGame()": the application closes the window after this frame.
  void AskToQuit() { quitAsked = true; }
  bool QuitAsked() const { return quitAsked; }

  // A file of the working folder was written (as the watcher names it): a new game script
  // or one whose builds failed is built, a level source (or a file it embeds) is built
  // into its level, and the current level's file is loaded again. True when that took
  // care of it; false leaves it to the caller (who reloads a script the host runs).
  bool FileChanged(const std::string& path);
  // A file or folder went away: the scripts loaded from it are unloaded once it has
  // stayed away for ScriptFolder::kGracePeriod (counted in Update).
  void FileRemoved(const std::string& path);

  // The level in play, its robot and its track marks (the benchmarks and tests drive
  // them); whether the end sequence runs (scripts' "bool LevelWon()"), the part of the
  // beat gone by (their "float BeatProgress()") and the file the level was loaded from
  // (empty when none is; their "string Level::File()"). What only tests read is in
  // tests/game/GameStateProbe.h.
  Level& CurrentLevel() { return level; }
  const ParticleLayer& Tracks() const { return tracks; }
  bool Ending() const { return ending; }
  float BeatProgress() const { return beatProgress; }
  const std::string& LevelPath() const { return levelPath; }

  static constexpr float kEndDuration = 2.5f;  // seconds
  static constexpr std::size_t kHistoryLength = 5;
  static constexpr float kCueDuration = 1.5f;  // seconds the ignored-keys cue shows

 private:
  friend class GameStateProbe;  // tests/game: what only tests read

  // The ball turns back on each beat.
  void SwingBall();
  // The program reads the keys as one command: history, hook, sound; the keys emptied.
  void RunCommand();
  void Type(char key);
  void DrawBeat(sf::RenderTarget& target, float width) const;
  void DrawTyped(sf::RenderTarget& target, float width) const;
  // LoadLevel, and StartLevel when `afresh`.
  void Load(const std::string& path, bool afresh);
  void RunPendingLoad();

  // Counts the walks over the entities and the level loads in progress.
  class Busy {
   public:
    explicit Busy(GameState& counted) : state(counted) { ++state.busy; }
    ~Busy() { --state.busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    GameState& state;
  };

  std::shared_ptr<const GameClock> clock;
  BeatRules beat;  // after the clock, which gives its first beat
  ScriptFolder scriptFolder;
  LevelSources levelSources;
  std::string levelPath;
  std::list<std::string> history;  // newest first
  Level level;
  bool ending = false;
  float endTimer = 0.0f;
  float beatProgress = 0.0f;
  float ballDirection = -1.0f;
  float ballOffset = 0.0f;
  float flash = 0.0f;       // what is left of the beat's flash, 1 down to 0, as last updated
  float ignoredCue = 0.0f;  // seconds left of the ignored-keys cue
  // When the won level last ignored a key; the level after it takes no key this close
  // behind one, the second key of a command begun on the won level.
  std::optional<Timestamp> lastIgnoredKey;
  bool quitAsked = false;
  sf::Sound sound;
  ResourceManager::res_ptr<sf::SoundBuffer> tickSound;
  ResourceManager::res_ptr<sf::SoundBuffer> failSound;
  ResourceManager::res_ptr<sf::SoundBuffer> successSound;
  ParticleLayer tracks;

  LevelServices services;
  const sf::Font* font = nullptr;
  int busy = 0;
  std::optional<std::string> pendingLevel;
  bool pendingAfresh = false;  // the load waiting is a StartLevel
  // A load asked for during a load, left for the next frame.
  bool waitsForFrame = false;
  bool inFrame = false;  // between a frame's first step and the end of its update
};

// The end sequence's view change with T seconds left: a zoom by 5 / (2T) and a turn by
// (5 - 2T) x 22.5 degrees; nothing once T has run out. Undo puts the view back.
void ApplyEndSequence(sf::View& view, float secondsLeft);
void UndoEndSequence(sf::View& view, float secondsLeft);
// The fade's alpha: the low 8 bits of -(T / 2.5 x 255, truncated toward zero).
sf::Uint8 EndFadeAlpha(float secondsLeft);
