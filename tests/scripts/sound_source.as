// sf::Sound without a buffer: a new sound's values, every source property written and read
// back (Position by value), assignment of settings, and a null buffer refused.
void show(const string&in label, const sf::Sound&in s) {
  sf::Vec3 p = s.get_Position();
  println(label + ": pitch " + s.get_Pitch() + ", volume " + s.get_Volume() + ", loop " +
          s.get_Loop() + ", relative " + s.get_RelativeToListener() + ", attenuation " +
          s.get_Attenuation() + ", min " + s.get_MinDistance() + ", at " + p.X + "," + p.Y +
          "," + p.Z);
}

void main() {
  sf::Sound fresh;
  println("length " + formatInt(fresh.get_Length().get_Count()));
  println("buffer null " + (fresh.get_Buffer() is null));
  println("stopped " + (fresh.get_Status() == sf::SoundStatus::Stopped));
  show("fresh", fresh);

  sf::Sound s;
  s.set_Pitch(0.75);
  s.set_Volume(50);
  s.set_Loop(true);
  s.set_RelativeToListener(true);
  s.set_Attenuation(2.5);
  s.set_MinDistance(8);
  s.set_Position(sf::Vec3(1.5, -2, 300));
  show("set", s);

  sf::Sound copy;
  copy = s;
  show("assigned", copy);
  sf::Sound initialised = s;
  show("initialised", initialised);
  copy = fresh;
  show("reassigned", copy);

  println("status values " + int(sf::SoundStatus::Stopped) + " " + int(sf::SoundStatus::Paused) +
          " " + int(sf::SoundStatus::Playing));

  try {
    s.set_Buffer(null);
    println("no exception");
  } catch {
    println(getExceptionInfo());
  }
  println("still no buffer " + (s.get_Buffer() is null));
}

/* expect:
length 0
buffer null true
stopped true
fresh: pitch 1, volume 100, loop false, relative false, attenuation 1, min 1, at 0,0,0
set: pitch 0.75, volume 50, loop true, relative true, attenuation 2.5, min 8, at 1.5,-2,300
assigned: pitch 0.75, volume 50, loop true, relative true, attenuation 2.5, min 8, at 1.5,-2,300
initialised: pitch 0.75, volume 50, loop true, relative true, attenuation 2.5, min 8, at 1.5,-2,300
reassigned: pitch 1, volume 100, loop false, relative false, attenuation 1, min 1, at 0,0,0
status values 0 1 2
Null SoundBuffer given to sf::Sound::Buffer
still no buffer true
*/
