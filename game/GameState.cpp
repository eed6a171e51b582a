#include "game/GameState.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <vector>

#include "app/Application.h"
#include "app/watch/FileList.h"
#include "script/ScriptManager.h"

GameState::GameState() = default;
GameState::~GameState() = default;

void GameState::OnEnter(sf::RenderTarget* target) {
  sf::View view = target->getView();
  view.zoom(0.5f);
  target->setView(view);

  Application& app = *manager->owner;
  ResourceManager& resources = *app.Get<ResourceManager>();
  tickSound = resources.GetSoundBuffer("tick.wav");
  failSound = resources.GetSoundBuffer("tick-fail.wav");
  successSound = resources.GetSoundBuffer("tick-success.wav");

  ScriptManager& scripts = *app.Get<ScriptManager>();
  scripts.DeclareHook("OnCommand", "void f(const string&in, const string&in)");
  scripts.DeclareHook("OnLevelEnd", "void f()");

  std::vector<std::string> files;
  ListFiles("Game", files, "*.as");
  for (const std::string& file : files) {
    scriptFiles.push_back(file);
    scripts.LoadFromFile(file);
  }
}

void GameState::OnLeave(sf::RenderTarget*) {
  ScriptManager& scripts = *manager->owner->Get<ScriptManager>();
  for (const std::string& file : scriptFiles) scripts.Unload(file);
}

void GameState::OnEvent(const sf::Event& event) {
  if (event.type == sf::Event::TextEntered &&
      (event.text.unicode == '0' || event.text.unicode == '1'))
    input += static_cast<char>(event.text.unicode);
}

void GameState::Tick(const Timespan&) {}
void GameState::Update(const Timespan&) {}
void GameState::Draw(sf::RenderTarget*) {}
void GameState::DrawUI(sf::RenderTarget*) {}
