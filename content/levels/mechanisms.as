// The mechanisms of the later levels, embedded by each level that places them. Nothing
// here blocks the robot (only walls do): a door, a switch and a shutter are goals that
// count only in the right state, so what matters is the order and the moment the robot
// drives onto them.
//
//   Key     (data: colour)        picked up when the robot drives onto it; rides along
//   Door    (data: colour)        a goal: opens, using the key up, when the robot drives
//                                 onto it carrying the key of its colour
//   Switch  (data: "on" or "off") a goal that flips each time the robot drives onto it;
//                                 it counts while lit, so all must be lit at once
//   Shutter (data: "open"/"shut") a goal that opens and shuts with every command entered;
//                                 it counts when the robot drives onto it while open
//   Guard   (data: heading)       patrols its row or column at half a cell a second and
//                                 takes back every key the robot carries when they meet

// The colours of the keys the robot carries. Strings, not handles: nothing here holds an
// entity past its level.
array<string> carried;
// Colours of the keys their doors have used up: those keys are gone.
array<string> usedKeys;

// A level load builds this file again and counts as a reload: each load starts with
// empty hands and every key in its place.
void Restart() {
  carried.resize(0);
  usedKeys.resize(0);
}
void OnLoad() { Restart(); }
void OnReload() { Restart(); }

sf::Color Rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

string DataText(const array<int8>@ data) {
  string text;
  for (uint i = 0; i < data.length() && data[i] != 0; i++) {
    string c = " ";
    c[0] = uint8(data[i]);
    text += c;
  }
  return text;
}

sf::Color KeyColour(const string&in name) {
  if (name == "red") return sf::Color(235, 80, 70);
  if (name == "blue") return sf::Color(80, 150, 255);
  return sf::Color(250, 200, 60);  // gold
}

bool Carries(const string&in colour) { return carried.find(colour) >= 0; }

sf::RectangleShape Box(float w, float h, const sf::Color&in fill) {
  sf::RectangleShape box(sf::Vec2(w, h));
  box.Origin = sf::Vec2(w / 2, h / 2);
  box.FillColor = fill;
  return box;
}

void DrawKeyShape(sf::Renderer@ r, const sf::Color&in colour, float lift) {
  sf::CircleShape bow(5);
  bow.Origin = sf::Vec2(5, 5);
  bow.Position = sf::Vec2(-6, lift);
  bow.FillColor = sf::Color::Transparent;
  bow.OutlineColor = colour;
  bow.OutlineThickness = 2.5f;
  r.Draw(bow);
  sf::RectangleShape shaft = Box(12, 3, colour);
  shaft.Position = sf::Vec2(5, lift);
  r.Draw(shaft);
  sf::RectangleShape bit = Box(3, 5, colour);
  bit.Position = sf::Vec2(9, 3 + lift);
  r.Draw(bit);
}

class Key : ScriptEntity {
  string colour;
  sf::Vec2 home;
  bool placed = false;
  float time = 0;

  bool Deserialize(const array<int8>@ data) {
    colour = DataText(data);
    return true;
  }

  void Tick(const Timespan&in) {
    if (!placed) {
      home = Position;
      placed = true;
    }
    // Riding along above the robot while carried; home again once taken back.
    if (Used()) return;
    if (Carries(colour)) {
      // Up and to the left, clear of the robot whichever way it points.
      Position = Robot::Position() + sf::Vec2(-0.6f, -0.6f) * Board::TileSize();
    } else if (Position.X != home.X || Position.Y != home.Y) {
      Position = home;
      println("key " + colour + " back at its place");
    }
  }

  void OnRobotEnter() {
    if (Carries(colour) || Used()) return;
    carried.insertLast(colour);
    println("key " + colour + " taken");
  }

  bool Used() const { return usedKeys.find(colour) >= 0; }

  void Update(const Timespan&in elapsed) { time += elapsed.Seconds; }

  void Draw(sf::Renderer@ r) {
    if (Used()) return;
    const float bob = Carries(colour) ? 0.0f : sin(time * 3) * 2;
    sf::CircleShape glow(12);
    glow.Origin = sf::Vec2(12, 12);
    glow.Position = sf::Vec2(0, bob);
    glow.FillColor = Rgba(255, 255, 255, 40);
    r.Draw(glow);
    DrawKeyShape(r, KeyColour(colour), bob);
  }
}

class Door : ScriptEntity {
  string colour;
  float shake = 0;
  float time = 0;

  Door() { Goal = true; }

  bool Deserialize(const array<int8>@ data) {
    colour = DataText(data);
    return true;
  }

  void Tick(const Timespan&in) {}

  void OnRobotEnter() {
    if (Completed) return;
    int at = carried.find(colour);
    if (at < 0) {
      shake = 0.4f;
      println("door " + colour + " locked: it needs the " + colour + " key");
      return;
    }
    carried.removeAt(uint(at));
    usedKeys.insertLast(colour);
    Completed = true;
    println("door " + colour + " open");
  }

  void Update(const Timespan&in elapsed) {
    const float s = elapsed.Seconds;
    time += s;
    shake = shake > s ? shake - s : 0.0f;
  }

  void Draw(sf::Renderer@ r) {
    const float t = Board::TileSize();
    const sf::Color c = KeyColour(colour);
    const float jiggle = shake > 0 ? sin(time * 60) * 2 : 0.0f;
    if (Completed) {
      // Swung open: two thin leaves against the sides of the cell.
      sf::RectangleShape left = Box(t * 0.12f, t * 0.9f, c);
      left.Position = sf::Vec2(-t * 0.42f, 0);
      r.Draw(left);
      sf::RectangleShape right = Box(t * 0.12f, t * 0.9f, c);
      right.Position = sf::Vec2(t * 0.42f, 0);
      r.Draw(right);
      return;
    }
    sf::RectangleShape leaf = Box(t * 0.9f, t * 0.9f, Rgba(c.R / 2, c.G / 2, c.B / 2, 255));
    leaf.Position = sf::Vec2(jiggle, 0);
    leaf.OutlineColor = c;
    leaf.OutlineThickness = 2;
    r.Draw(leaf);
    sf::CircleShape hole(3.5f);
    hole.Origin = sf::Vec2(3.5f, 5);
    hole.Position = sf::Vec2(jiggle, 0);
    hole.FillColor = sf::Color(20, 20, 20);
    r.Draw(hole);
    sf::RectangleShape slot = Box(2.5f, 7, sf::Color(20, 20, 20));
    slot.Position = sf::Vec2(jiggle, 3);
    r.Draw(slot);
  }
}

class Switch : ScriptEntity {
  bool on = false;
  float flash = 0;

  Switch() { Goal = true; }

  bool Deserialize(const array<int8>@ data) {
    on = DataText(data) == "on";
    Completed = on;
    return true;
  }

  void Tick(const Timespan&in) {}

  void OnRobotEnter() {
    on = !on;
    Completed = on;
    flash = 0.3f;
    println("switch at " + Robot::CellX() + "," + Robot::CellY() + (on ? " on" : " off"));
  }

  void Update(const Timespan&in elapsed) {
    const float s = elapsed.Seconds;
    flash = flash > s ? flash - s : 0.0f;
  }

  void Draw(sf::Renderer@ r) {
    const float t = Board::TileSize();
    sf::RectangleShape plate = Box(t * 0.8f, t * 0.8f, sf::Color(40, 40, 48));
    plate.OutlineColor = on ? sf::Color(255, 230, 120) : sf::Color(110, 110, 120);
    plate.OutlineThickness = 2;
    r.Draw(plate);
    sf::CircleShape lamp(t * 0.26f);
    lamp.Origin = sf::Vec2(t * 0.26f, t * 0.26f);
    lamp.FillColor = on ? sf::Color(255, 225, 90) : sf::Color(70, 70, 80);
    if (flash > 0) lamp.FillColor = sf::Color::White;
    r.Draw(lamp);
  }
}

class Shutter : ScriptEntity {
  bool open = false;
  bool listening = false;

  Shutter() { Goal = true; }

  bool Deserialize(const array<int8>@ data) {
    open = DataText(data) == "open";
    return true;
  }

  // Bound on the first tick, as the lock of "The lock" is.
  void Tick(const Timespan&in) {
    if (listening || Completed) return;
    Hooks::Add("OnCommand", "OnCommand");
    listening = true;
  }

  void OnCommand(const string&in bits, const string&in name) {
    if (Completed) return;
    open = !open;
  }

  void OnRobotEnter() {
    if (Completed) return;
    if (!open) {
      println("shutter at " + Robot::CellX() + "," + Robot::CellY() + " shut");
      return;
    }
    Completed = true;
    println("shutter at " + Robot::CellX() + "," + Robot::CellY() + " passed");
    // Last: the binding may be the last hold on this object but the level's.
    if (listening) Hooks::Remove("OnCommand", "OnCommand");
  }

  void Draw(sf::Renderer@ r) {
    const float t = Board::TileSize();
    const sf::Color frame = Completed ? sf::Color(110, 230, 120) : sf::Color(120, 200, 230);
    sf::RectangleShape outline = Box(t * 0.86f, t * 0.86f, sf::Color::Transparent);
    outline.OutlineColor = frame;
    outline.OutlineThickness = 2;
    r.Draw(outline);
    if (open || Completed) {
      // Open: the slats rolled up into a band at the top.
      sf::RectangleShape band = Box(t * 0.8f, t * 0.14f, frame);
      band.Position = sf::Vec2(0, -t * 0.36f);
      r.Draw(band);
      return;
    }
    for (int i = 0; i < 4; i++) {
      sf::RectangleShape slat = Box(t * 0.8f, t * 0.13f, Rgba(120, 200, 230, 220));
      slat.Position = sf::Vec2(0, -t * 0.3f + i * t * 0.2f);
      r.Draw(slat);
    }
  }
}

class Guard : ScriptEntity {
  sf::Vec2 direction(1, 0);
  float time = 0;

  Guard() { Radius = 12; }

  bool Deserialize(const array<int8>@ data) {
    const string heading = DataText(data);
    if (heading == "west") direction = sf::Vec2(-1, 0);
    if (heading == "south") direction = sf::Vec2(0, 1);
    if (heading == "north") direction = sf::Vec2(0, -1);
    return true;
  }

  // Half a cell a second, turning round in front of a wall.
  void Tick(const Timespan&in step) {
    const float t = Board::TileSize();
    const sf::Vec2 ahead = Position + direction * (t * 0.5f + 1);
    if (Board::IsWall(int(ahead.X / t), int(ahead.Y / t))) direction = direction * -1.0f;
    Position = Position + direction * (t * 0.5f * step.Seconds);
  }

  void OnRobotEnter() {
    if (carried.length() == 0) return;
    println("guard took back " + carried.length() + (carried.length() == 1 ? " key" : " keys"));
    carried.resize(0);
  }

  void Update(const Timespan&in elapsed) { time += elapsed.Seconds; }

  void Draw(sf::Renderer@ r) {
    const float t = Board::TileSize();
    sf::CircleShape body(t * 0.36f);
    body.Origin = sf::Vec2(t * 0.36f, t * 0.36f);
    body.FillColor = sf::Color(200, 50, 60);
    body.OutlineColor = sf::Color(255, 150, 150);
    body.OutlineThickness = 2;
    r.Draw(body);
    sf::CircleShape eye(t * 0.11f);
    eye.Origin = sf::Vec2(t * 0.11f, t * 0.11f);
    eye.Position = direction * (t * 0.16f);
    eye.FillColor = sf::Color::White;
    r.Draw(eye);
  }
}
