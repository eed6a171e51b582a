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

  void OnDrawUI(sf::Renderer@ r) {
    const float w = r.Size.X;
    const float h = r.Size.Y;
    sf::RectangleShape band(sf::Vec2(w, 56));
    band.Position = sf::Vec2(0, h - 56);
    band.FillColor = Rgba(0, 0, 0, 170);
    r.Draw(band);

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
      r.Draw(key);
      sf::Text name(names[i]);
      name.CharacterSize = 15;
      name.Color = sf::Color(220, 225, 235);
      name.Position = sf::Vec2(x + 30, y + 1);
      r.Draw(name);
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
      r.Draw(key);
      sf::Text name(does[i]);
      name.CharacterSize = 15;
      name.Color = sf::Color(220, 225, 235);
      name.Position = sf::Vec2(w - 110, y + 1);
      r.Draw(name);
    }
  }
}

// The one legend, with its hook binding; a reload carries it over.
Legend@ legend;

void OnLoad() {
  @legend = Legend();
  legend.Bind();
}

// A build in between without the class could not keep the object: make it again.
void OnReload() {
  if (legend is null) {
    @legend = Legend();
    legend.Bind();
  }
}
