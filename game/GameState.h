#pragma once
// The game's one application state: the beat, the level and the scripts.

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <list>
#include <string>

#include "app/State.h"
#include "resources/ResourceManager.h"

class GameState : public IState {
 public:
  GameState();
  ~GameState() override;

  void OnEnter(sf::RenderTarget* target) override;
  void OnLeave(sf::RenderTarget* target) override;
  void OnEvent(const sf::Event& event) override;
  void Tick(const Timespan& step) override;
  void Update(const Timespan& elapsed) override;
  void Draw(sf::RenderTarget* target) override;
  void DrawUI(sf::RenderTarget* target) override;

 private:
  std::string input;
  std::list<std::string> scriptFiles;
  sf::Sound sound;
  ResourceManager::res_ptr<sf::SoundBuffer> tickSound;
  ResourceManager::res_ptr<sf::SoundBuffer> failSound;
  ResourceManager::res_ptr<sf::SoundBuffer> successSound;
};
