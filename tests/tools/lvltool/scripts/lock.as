// A lock that opens when the player enters the commands it shows.
class Lock : ScriptEntity {
  string sequence;
  void Deserialize(const string &in data) { sequence = data; }
}
