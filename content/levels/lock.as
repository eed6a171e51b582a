// "The lock": the level script and its lock. The lock shows a code of commands (its
// data in the level, bit strings separated by blanks) and counts as one of the level's
// goals; it opens when the player enters the code on consecutive beats. A wrong
// command starts the code again.

// A colour with alpha: the script colour type takes three channels.
sf::Color Rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

class Lock : ScriptEntity {
  array<string> code;
  uint entered = 0;        // how much of the code came in a row so far
  bool listening = false;
  float shake = 0;         // seconds left of the shake after a wrong command
  float time = 0;

  Lock() { Goal = true; }

  bool Deserialize(const array<int8>@ data) {
    string text;
    for (uint i = 0; i < data.length() && data[i] != 0; i++) {
      string c = " ";
      c[0] = uint8(data[i]);
      text += c;
    }
    code.resize(0);
    array<string>@ words = text.split(" ");
    for (uint i = 0; i < words.length(); i++)
      if (!words[i].isEmpty()) code.insertLast(words[i]);
    return true;
  }

  // Bound on the first tick rather than at creation: only an entity the finished load
  // placed on the level listens.
  void Tick(const Timespan&in) {
    if (listening || Completed) return;
    Hooks::Add("OnCommand", "OnCommand");
    listening = true;
  }

  void OnCommand(const string&in bits, const string&in name) {
    if (Completed || code.length() == 0) return;
    if (bits == code[entered]) {
      entered++;
    } else {
      entered = bits == code[0] ? 1 : 0;
      shake = 0.4f;
    }
    println("lock " + entered + " of " + code.length());
    if (entered < code.length()) return;
    Completed = true;
    println("lock open");
    // Last: removing its binding may be the last hold on this object but the level's.
    Hooks::Remove("OnCommand", "OnCommand");
  }

  void Update(const Timespan&in elapsed) {
    const float s = elapsed.Seconds;
    time += s;
    shake = shake > s ? shake - s : 0.0f;
  }

  void Draw(sf::Renderer@ r) {
    const float jiggle = shake > 0 ? sin(time * 60) * 3 * shake / 0.4f : 0.0f;
    const bool open = Completed;
    sf::Color metal = open ? sf::Color(90, 210, 110) : sf::Color(230, 190, 70);

    // The panel spans the wall above the room; the lock sits at its left end.
    sf::RectangleShape panel(sf::Vec2(176, 44));
    panel.Origin = sf::Vec2(40, 22);
    panel.Position = sf::Vec2(jiggle, 0);
    panel.FillColor = Rgba(25, 20, 14, 230);
    panel.OutlineColor = metal;
    panel.OutlineThickness = 2;
    r.Draw(panel);

    sf::CircleShape shackle(9);
    shackle.Origin = sf::Vec2(9, 9);
    shackle.Position = sf::Vec2(-18 + jiggle, open ? -12.0f : -6.0f);
    shackle.FillColor = sf::Color::Transparent;
    shackle.OutlineColor = metal;
    shackle.OutlineThickness = 3;
    r.Draw(shackle);
    sf::RectangleShape body(sf::Vec2(26, 18));
    body.Origin = sf::Vec2(13, 4);
    body.Position = sf::Vec2(-18 + jiggle, 0);
    body.FillColor = metal;
    r.Draw(body);

    for (uint i = 0; i < code.length(); i++) {
      sf::Text t(code[i]);
      t.CharacterSize = 40;
      t.Scale = sf::Vec2(0.5, 0.5);
      t.Style = sf::Text::Bold;
      bool done = open || i < entered;
      t.Color = done ? sf::Color(110, 230, 120) : sf::Color(255, 240, 200);
      sf::Rect b = t.LocalBounds;
      t.Origin = sf::Vec2(b.Left + b.Width / 2, b.Top + b.Height / 2);
      t.Position = sf::Vec2(18 + i * 32 + jiggle, 0);
      r.Draw(t);
    }
  }
}

void OnLoad() { println("the lock: enter its code, one command a beat, in a row"); }
