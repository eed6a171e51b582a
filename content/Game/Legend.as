// The legend of the six commands and their bits, along the bottom of the window, and
// the two keys that pause and restart.

// A colour with alpha: the script colour type takes three channels.
sf::Color Rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

class Legend {
  void Bind() { Hooks::Add("DrawUI", "OnDrawUI"); }

  // What the legend draws, laid out for the window size in `laidOut`; made again when
  // the window changes size, or after a reload (the code may have changed them).
  sf::RectangleShape band;
  array<sf::Text> texts;
  sf::Vec2 laidOut(-1, -1);

  void Forget() { texts.resize(0); }

  // The glyphs are laid out once, here: a draw gets a copy of the text, which would
  // otherwise lay them out anew every frame.
  void Keep(const sf::Text&in text) {
    const sf::Rect bounds = text.LocalBounds;
    texts.insertLast(text);
  }

  void OnDrawUI(sf::Renderer@ r) {
    const sf::Vec2 size = r.Size;
    if (texts.isEmpty() || size.X != laidOut.X || size.Y != laidOut.Y) Lay(size);
    r.Draw(band);
    for (uint i = 0; i < texts.length(); i++) r.Draw(texts[i]);
  }

  void Lay(const sf::Vec2&in size) {
    laidOut = size;
    const float w = size.X;
    const float h = size.Y;
    band = sf::RectangleShape(sf::Vec2(w, 56));
    band.Position = sf::Vec2(0, h - 56);
    band.FillColor = Rgba(0, 0, 0, 170);
    texts.resize(0);

    array<string> bits = {"0", "1", "00", "01", "10", "11"};
    array<string> names = {"STOP", "FULL_FORWARD", "SLOW_FORWARD",
                           "TURN_LEFT", "TURN_RIGHT", "BACK_THAT_ASS_UP"};
    // Three columns, two rows: the three speeds above, the turns and reverse below; the
    // keys of the menu and the restart on the right.
    const float column = (w - 200) / 3;
    for (uint i = 0; i < bits.length(); i++) {
      const float x = 16 + (i % 3) * column;
      const float y = h - 50 + (i / 3) * 24;
      sf::Text key(bits[i]);
      key.CharacterSize = 16;
      key.Style = sf::Text::Bold;
      key.Color = sf::Color(255, 210, 80);
      key.Position = sf::Vec2(x, y);
      Keep(key);
      sf::Text name(names[i]);
      name.CharacterSize = 15;
      name.Color = sf::Color(220, 225, 235);
      name.Position = sf::Vec2(x + 30, y + 1);
      Keep(name);
    }
    array<string> keys = {"Esc", "Backspace"};
    array<string> does = {"pause, menu", "restart"};
    for (uint i = 0; i < keys.length(); i++) {
      const float y = h - 50 + i * 24;
      sf::Text key(keys[i]);
      key.CharacterSize = 15;
      key.Style = sf::Text::Bold;
      key.Color = sf::Color(120, 200, 255);
      key.Position = sf::Vec2(w - 196, y);
      Keep(key);
      sf::Text name(does[i]);
      name.CharacterSize = 15;
      name.Color = sf::Color(220, 225, 235);
      name.Position = sf::Vec2(w - 110, y + 1);
      Keep(name);
    }
  }
}

// The one legend, with its hook binding; a reload carries it over.
Legend@ legend;

void OnLoad() {
  @legend = Legend();
  legend.Bind();
}

// A build in between without the class could not keep the object: make it again. The
// texts kept from the last build are made again by this one's code.
void OnReload() {
  if (legend is null) {
    @legend = Legend();
    legend.Bind();
  }
  legend.Forget();
}
