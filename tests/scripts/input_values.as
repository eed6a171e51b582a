// The input enumerations carry the library's codes, and joysticks past the library's count
// read as not connected.
void main() {
  println("Z " + int(sf::Keyboard::Key::Z) + ", Num0 " + int(sf::Keyboard::Key::Num0) +
          ", Left " + int(sf::Keyboard::Key::Left) + ", Pause " + int(sf::Keyboard::Key::Pause));
  println("Escape " + int(sf::Keyboard::Key::Escape) + ", SemiColon " +
          int(sf::Keyboard::Key::SemiColon) + ", Down " + int(sf::Keyboard::Key::Down) +
          ", Numpad0 " + int(sf::Keyboard::Key::Numpad0) + ", F1 " + int(sf::Keyboard::Key::F1) +
          ", F15 " + int(sf::Keyboard::Key::F15));
  println("key 25 is Z " + (sf::Keyboard::Key(25) == sf::Keyboard::Key::Z));
  println("mouse " + int(sf::Mouse::Button::Left) + " " + int(sf::Mouse::Button::Right) + " " +
          int(sf::Mouse::Button::Middle) + " " + int(sf::Mouse::Button::XButton1) + " " +
          int(sf::Mouse::Button::XButton2));
  println("axes " + int(sf::Joystick::Axis::X) + " " + int(sf::Joystick::Axis::Y) + " " +
          int(sf::Joystick::Axis::Z) + " " + int(sf::Joystick::Axis::RX) + " " +
          int(sf::Joystick::Axis::RY) + " " + int(sf::Joystick::Axis::RZ) + " " +
          int(sf::Joystick::Axis::PovX) + " " + int(sf::Joystick::Axis::PovY));
  println("sticks " + int(sf::Joystick::Stick::Left) + " " + int(sf::Joystick::Stick::Right) +
          " " + int(sf::Joystick::Stick::Pov));

  // Joystick 9 does not exist: nothing connected, pressed or moved.
  println("connected " + sf::Joystick::IsConnected(9));
  println("pressed " + sf::Joystick::IsPressed(9, 0));
  println("axis " + sf::Joystick::AxisPosition(9, sf::Joystick::Axis::PovY));
  sf::Vec2 stick = sf::Joystick::StickPosition(9);
  println("stick " + stick.X + "," + stick.Y);

  // The stick defaults to the left one.
  println("default is left " +
          (sf::Joystick::StickPosition(0) == sf::Joystick::StickPosition(0, sf::Joystick::Stick::Left)));
  try {
    sf::Joystick::StickPosition(0, sf::Joystick::Stick(7));
  } catch {
    println(getExceptionInfo());
  }
}

/* expect:
Z 25, Num0 26, Left 71, Pause 100
Escape 36, SemiColon 48, Down 74, Numpad0 75, F1 85, F15 99
key 25 is Z true
mouse 0 1 2 3 4
axes 0 1 2 3 4 5 6 7
sticks 0 1 2
connected false
pressed false
axis 0
stick 0,0
default is left true
Invalid sf::Joystick::Stick value 7
*/
