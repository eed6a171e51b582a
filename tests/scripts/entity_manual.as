// An entity's native half comes only from the shared class's constructor, and only
// while a level is current; the harness has none.
external shared class ScriptEntity;

class Sign : ScriptEntity {}

void main() {
  try {
    EntityType_t@ e = EntityType_t();
    println("made by hand");
  } catch {
    println(getExceptionInfo());
  }
  try {
    Sign s;
    println("made without a level");
  } catch {
    println(getExceptionInfo());
  }
}

/* expect:
You can't create this object manually
An entity can only be created while a level is current
*/
