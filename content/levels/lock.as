// "The lock": the level script, its lock and its door. The lock shows a code of commands
// (its data in the level, bit strings separated by blanks) and counts as one of the
// level's goals; it opens when the player enters the code on consecutive beats. A wrong
// command, or a beat without one, starts the code again. The door is solid while the
// lock is shut: the robot stops at it as at a wall, and it says why.

// A colour with alpha: the script colour type takes three channels.
sf::Color Rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

// Set by the lock of the level in play; read by its door.
bool lockOpen = false;

// Longer than this between two commands, and a beat went by without one.
const float kBeatGap = 1.5f;

class Lock : ScriptEntity {
  array<string> code;
  uint entered = 0;        // how much of the code came in a row so far
  bool listening = false;
  float shake = 0;         // seconds left of the shake after a wrong command
  float time = 0;
  float sinceCommand = 0;  // seconds of play since the last command

  Lock() { Goal = true; }

  bool Deserialize(const array<int8>@ data) {
    string text;
    for (uint i = 0; i < data.length() && data[i] != 0; i++) {
      string c = " ";
      c[0] = uint8(data[i]);
      text += c;
    }
    lockOpen = false;
    code.resize(0);
    array<string>@ words = text.split(" ");
    for (uint i = 0; i < words.length(); i++)
      if (!words[i].isEmpty()) code.insertLast(words[i]);
    return true;
  }

  // Bound on the first tick rather than at creation: only an entity the finished load
  // placed on the level listens.
  void Tick(const Timespan&in step) {
    if (Completed) return;
    sinceCommand += step.Seconds;
    if (entered > 0 && sinceCommand > kBeatGap) {
      // A silent beat: the code was not entered in a row.
      entered = 0;
      shake = 0.4f;
      println("lock " + entered + " of " + code.length());
    }
    if (listening) return;
    Hooks::Add("OnCommand", "OnCommand");
    listening = true;
  }

  void OnCommand(const string&in bits, const string&in name) {
    if (Completed || code.length() == 0) return;
    sinceCommand = 0;
    if (bits == code[entered]) {
      entered++;
    } else {
      entered = bits == code[0] ? 1 : 0;
      shake = 0.4f;
    }
    println("lock " + entered + " of " + code.length());
    if (entered < code.length()) return;
    Completed = true;
    lockOpen = true;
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

// Bars across its cell while the lock is shut; the robot stops at them.
class Door : ScriptEntity {
  float time = 0;

  Door() { Solid = true; }

  void Tick(const Timespan&in) { Solid = !lockOpen; }
  void Update(const Timespan&in elapsed) { time += elapsed.Seconds; }

  void Draw(sf::Renderer@ r) {
    // The door's cell is 32 units; its frame covers the passage from wall to wall.
    const bool open = lockOpen;
    sf::Color metal = open ? sf::Color(90, 210, 110) : sf::Color(230, 190, 70);
    if (open) {
      // Slid into the walls: two posts at the sides.
      for (int side = -1; side <= 1; side += 2) {
        sf::RectangleShape post(sf::Vec2(4, 32));
        post.Origin = sf::Vec2(2, 16);
        post.Position = sf::Vec2(side * 14, 0);
        post.FillColor = metal;
        r.Draw(post);
      }
      return;
    }
    sf::RectangleShape plate(sf::Vec2(32, 32));
    plate.Origin = sf::Vec2(16, 16);
    plate.FillColor = Rgba(60, 45, 25, 235);
    plate.OutlineColor = metal;
    plate.OutlineThickness = -2;
    r.Draw(plate);
    for (int i = 0; i < 4; i++) {
      sf::RectangleShape bar(sf::Vec2(3, 28));
      bar.Origin = sf::Vec2(1.5, 14);
      bar.Position = sf::Vec2(-10.5 + i * 7, 0);
      bar.FillColor = metal;
      r.Draw(bar);
    }
    // Why the way is shut, pulsing above the door.
    const float pulse = 0.5 + 0.5 * sin(time * 4);
    sf::Text t("LOCKED: enter the code");
    t.CharacterSize = 40;
    t.Scale = sf::Vec2(0.3, 0.3);
    t.Color = Rgba(255, 230, 150, uint8(150 + 105 * pulse));
    sf::Rect b = t.LocalBounds;
    t.Origin = sf::Vec2(b.Left + b.Width / 2, b.Top + b.Height / 2);
    t.Position = sf::Vec2(0, -24);
    sf::RectangleShape back(sf::Vec2(b.Width * 0.3 + 8, b.Height * 0.3 + 6));
    back.Origin = back.Size * 0.5;
    back.Position = t.Position;
    back.FillColor = Rgba(20, 16, 10, 220);
    r.Draw(back);
    r.Draw(t);
  }
}

void OnLoad() { println("the lock: enter its code, one command a beat, in a row"); }
