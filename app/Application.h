#pragma once
// The program's root object: the service registry, the state holder, start-up
// and the main loop.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/ServiceRegistry.h"
#include "base/Time.h"
#include "game/LevelServices.h"
#include "state/StateManager.h"

class FileSystem;
class SaveStore;

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  template <typename T>
  void Register() {
    services.Register<T>();
  }
  template <typename T>
  void RegisterInstance(T* instance) {
    services.RegisterInstance(instance);
  }
  void StartServices() { services.StartServices(); }
  template <typename T>
  T* Get() const {
    return services.Get<T>();
  }

  void Init();
  void Run();
  // Whether Run draws the panel of script faults over the game (it does by default).
  void SetErrorPanel(bool enabled) { errorPanel = enabled; }
  // Frames per second Run holds the frames to (FramePacer), with no vertical sync; 0
  // never waits. Unset, the window paces itself (PacingFor).
  void SetFrameLimit(std::optional<unsigned> fps) { frameLimit = fps; }
  // Seconds from beat to beat in the game Run plays (GameState::SetBeatPeriod); tests
  // shorten it.
  void SetBeatPeriod(float seconds) { beatPeriod = seconds; }

  StateManager& States() { return *stateManager; }
  // The player's saved data, read from the data folder by Init.
  SaveStore& Saved() { return *saveStore; }
  const ServiceRegistry& Services() const { return services; }
  // What the game state and the level loader use, from the registry.
  LevelServices GameServices() const;

 private:
  ServiceRegistry services;
  std::unique_ptr<StateManager> stateManager;  // destroyed before the services
  // Destroyed after the services, so what scripts store while they end is written too.
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<SaveStore> saveStore;  // uses `files`
  bool errorPanel = true;
  std::optional<unsigned> frameLimit;
  float beatPeriod = 1.0f;
};

// Sets the allocator to keep the memory that every frame takes and frees (Init does it).
void KeepFrameMemory();

// The smallest observed step of a clock, over 1000 tries.
Timespan MeasureClockPrecision(const std::function<Timestamp()>& clock);
// The start-up lines: the time now, the clock precision and, above 2 ms, a warning.
void PrintClockLines(std::ostream& out, Timestamp now, Timespan precision);
