// "Open floor": dancers, decorations that react to every command the player enters.
// The data of each names its style: "spin" turns with the turns, "hop" jumps with
// the speeds.

class Dancer : ScriptEntity {
  string style;
  bool listening = false;
  float time = 0;
  float hop = 0;       // seconds left of a jump
  float squash = 0;    // seconds left of a crouch (STOP)
  float shiver = 0;    // seconds left of a shiver (NOP)
  float turn = 0;      // degrees still to turn
  float arms = 0;      // arm angle, swings with the speed commands

  bool Deserialize(const array<int8>@ data) {
    style = "";
    for (uint i = 0; i < data.length() && data[i] != 0; i++) {
      string c = " ";
      c[0] = uint8(data[i]);
      style += c;
    }
    return true;
  }

  // Bound on the first tick: see the lock of "The lock" for why.
  void Tick(const Timespan&in) {
    if (listening) return;
    Hooks::Add("OnCommand", "OnCommand");
    Hooks::Add("OnLevelEnd", "OnLevelEnd");
    listening = true;
  }

  void OnCommand(const string&in bits, const string&in name) {
    const bool spinner = style == "spin";
    if (name == "TURN_LEFT") {
      turn -= spinner ? 360 : 90;
    } else if (name == "TURN_RIGHT") {
      turn += spinner ? 360 : 90;
    } else if (name == "FULL_FORWARD") {
      hop = spinner ? 0.3f : 0.6f;
      arms = 60;
    } else if (name == "SLOW_FORWARD") {
      hop = 0.3f;
      arms = 30;
    } else if (name == "BACK_THAT_ASS_UP") {
      turn += 180;
      arms = -40;
    } else if (name == "STOP") {
      squash = 0.5f;
      arms = 0;
    } else {
      shiver = 0.5f;
    }
  }

  // Not a goal, so nothing else ends its bindings: the level has ended it already.
  void OnLevelEnd() {
    Hooks::Remove("OnCommand", "OnCommand");
    Hooks::Remove("OnLevelEnd", "OnLevelEnd");
  }

  void Update(const Timespan&in elapsed) {
    const float s = elapsed.Seconds;
    time += s;
    hop = hop > s ? hop - s : 0.0f;
    squash = squash > s ? squash - s : 0.0f;
    shiver = shiver > s ? shiver - s : 0.0f;
    // Ease into the turn: four times what is left, per second.
    const float step = turn * (s * 4 < 1 ? s * 4 : 1.0f);
    turn -= step;
    Rotate(step);
  }

  void Draw(sf::Renderer@ r) {
    const bool spinner = style == "spin";
    const float lift = hop > 0 ? sin(hop / 0.6f * 3.14159f) * 12 : 0.0f;
    const float crouch = squash > 0 ? 0.7f : 1.0f;
    const float wobble = shiver > 0 ? sin(time * 70) * 2 : 0.0f;
    sf::Color skin = spinner ? sf::Color(240, 120, 200) : sf::Color(120, 220, 240);

    sf::ConvexShape body(3);
    body[0] = sf::Vec2(0, -8 * crouch);
    body[1] = sf::Vec2(7, 8);
    body[2] = sf::Vec2(-7, 8);
    body.FillColor = skin;
    body.Position = sf::Vec2(wobble, -lift);
    r.Draw(body);

    for (int side = -1; side <= 1; side += 2) {
      sf::RectangleShape arm(sf::Vec2(9, 2));
      arm.Origin = sf::Vec2(0, 1);
      arm.Position = sf::Vec2(wobble, -3 * crouch - lift);
      const float swing = arms + sin(time * 6) * 10;
      arm.Rotation = side < 0 ? 180 + swing : -swing;
      arm.FillColor = skin;
      r.Draw(arm);
    }

    sf::CircleShape head(4);
    head.Origin = sf::Vec2(4, 4);
    head.Position = sf::Vec2(wobble, -13 * crouch - lift);
    head.FillColor = sf::Color(255, 240, 220);
    r.Draw(head);
  }
}

void OnLoad() { println("open floor: the dancers follow your commands"); }
