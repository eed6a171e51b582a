// A sign on the board: a plaque with a short text (the entity's data in the level, at
// most 32 bytes), bobbing gently. Tutorial levels put the command they teach on one.

// A colour with alpha: the script colour type takes three channels.
sf::Color Rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

// Counts the rebuilds of this file, so that a sign made by an earlier build makes its
// label again with this one's code.
int signBuild = 0;
void OnReload() { signBuild++; }

class Sign : ScriptEntity {
  string text;
  float time = 0;

  bool Deserialize(const array<int8>@ data) {
    text = "";
    for (uint i = 0; i < data.length() && data[i] != 0; i++) {
      string c = " ";
      c[0] = uint8(data[i]);
      text += c;
    }
    return true;
  }

  // The base class's Tick prints a line on every step; a sign has nothing to tick.
  void Tick(const Timespan&in) {}
  void Update(const Timespan&in elapsed) { time += elapsed.Seconds; }

  // The label and its plaque, made for `madeFor`: again when the text changes or the
  // code is rebuilt (a reload brings `madeFor` back, so the build's own mark is kept too).
  sf::Text label;
  sf::RectangleShape plaque;
  string madeFor;
  int madeBy = -1;

  void Make() {
    madeFor = text;
    madeBy = signBuild;
    // Glyphs are drawn large and scaled down so that they stay sharp when the camera
    // magnifies the board.
    label = sf::Text(text);
    label.CharacterSize = 36;
    label.Scale = sf::Vec2(0.38, 0.38);
    label.Color = sf::Color(255, 236, 170);
    sf::Rect bounds = label.LocalBounds;
    label.Origin = sf::Vec2(bounds.Left + bounds.Width / 2, bounds.Top + bounds.Height / 2);
    plaque = sf::RectangleShape(sf::Vec2(bounds.Width * 0.38 + 14, bounds.Height * 0.38 + 10));
    plaque.Origin = plaque.Size * 0.5;
    plaque.FillColor = Rgba(30, 24, 18, 220);
    plaque.OutlineColor = sf::Color(200, 160, 90);
    plaque.OutlineThickness = 1.5;
  }

  void Draw(sf::Renderer@ r) {
    if (madeBy != signBuild || madeFor != text) Make();
    const float bob = sin(time * 2.5) * 1.5;
    label.Position = sf::Vec2(0, bob);
    plaque.Position = sf::Vec2(0, bob);
    r.Draw(plaque);
    r.Draw(label);
  }
}
