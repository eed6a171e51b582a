// The listener: its master volume is separate from a sound's volume, and each vector
// property comes back by value as written. The library's defaults are put back at the end.
void show(const string&in label, const sf::Vec3&in v) {
  println(label + " " + v.X + "," + v.Y + "," + v.Z);
}

void main() {
  sf::Sound sound;  // keeps the audio device open while the listener is set
  println("defaults " + sf::Listener::get_GlobalVolume());
  show("position", sf::Listener::get_Position());
  show("direction", sf::Listener::get_Direction());
  show("up", sf::Listener::get_UpVector());

  sound.set_Volume(50);
  sf::Listener::set_GlobalVolume(30);
  println("sound " + sound.get_Volume() + ", global " + sf::Listener::get_GlobalVolume());
  sound.set_Volume(80);
  println("sound " + sound.get_Volume() + ", global " + sf::Listener::get_GlobalVolume());

  sf::Listener::set_Position(sf::Vec3(10, -20, 0.5));
  sf::Listener::set_Direction(sf::Vec3(0, 1, 0));
  sf::Listener::set_UpVector(sf::Vec3(1, 0, 0));
  show("position", sf::Listener::get_Position());
  show("direction", sf::Listener::get_Direction());
  show("up", sf::Listener::get_UpVector());

  sf::Listener::set_GlobalVolume(100);
  sf::Listener::set_Position(sf::Vec3(0, 0, 0));
  sf::Listener::set_Direction(sf::Vec3(0, 0, -1));
  sf::Listener::set_UpVector(sf::Vec3(0, 1, 0));
}

/* expect:
defaults 100
position 0,0,0
direction 0,0,-1
up 0,1,0
sound 50, global 30
sound 80, global 30
position 10,-20,0.5
direction 0,1,0
up 1,0,0
*/
