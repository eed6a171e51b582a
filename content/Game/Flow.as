// The game's flow: the table of levels, the way from one level to the next through
// "OnLevelEnd", the level's name, hint and command count on screen, the camera on the
// board, and the closing screen with the totals. Every command entered is printed as
// one line, so the console is a log to follow while writing levels and scripts.
//
// The table is code, not state: an edit to it takes effect when the file is saved,
// while the globals below (where the player is, what was used) survive the reload.

// A colour with alpha: the script colour type takes three channels.
sf::Color Rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

class LevelInfo {
  string file;   // level file, from the working directory
  string title;  // what the interface calls it
  string hint;   // one or two lines under the title
  int par;       // commands the shipped solution uses
  int width;     // board size in cells, for the camera
  int height;
  float tile;    // world units per cell
}

LevelInfo Row(const string&in file, const string&in title, int par, int width, int height,
              float tile, const string&in hint) {
  LevelInfo info;
  info.file = file;
  info.title = title;
  info.par = par;
  info.width = width;
  info.height = height;
  info.tile = tile;
  info.hint = hint;
  return info;
}

// The levels in play order.
uint LevelCount() { return 14; }
LevelInfo Info(uint index) {
  switch (index) {
    case 0:
      return Row("Tutorial1.lvl", "Forward", 1, 11, 5, 32,
                 "Type 1 within a beat: the robot drives forward until a wall stops it.");
    case 1:
      return Row("Tutorial2.lvl", "Turning", 3, 11, 6, 32,
                 "Type 1 and 0 within one beat (10) to turn right, 0 and 1 (01) to turn left.\n"
                 "The robot keeps its speed while it turns.");
    case 2:
      return Row("Tutorial3.lvl", "Stopping", 7, 12, 7, 32,
                 "0 stops. Driven for N beats and stopped, the robot has gone N cells.\n"
                 "00 creeps at half speed.");
    case 3:
      return Row("Tutorial4.lvl", "Reverse", 5, 10, 6, 32,
                 "11 backs up at half speed: two beats a cell. The way on is behind you.");
    case 4:
      return Row("Zigzag.lvl", "Zigzag", 8, 15, 7, 32,
                 "Three goals, one at the bottom of a pocket. Turn on the move, back out.");
    case 5:
      return Row("TheLock.lvl", "The lock", 8, 13, 9, 32,
                 "The lock opens when you enter its code on four beats in a row.\n"
                 "A wrong command starts the code again. Then find the goal.");
    case 6:
      return Row("OpenFloor.lvl", "Open floor", 4, 24, 16, 20,
                 "Small cells: a goal counts from the cells around it too.");
    case 7:
      return Row("Maze.lvl", "The maze", 23, 20, 15, 32,
                 "Four goals at the ends of dead ends. Can you match the par?");
    case 8:
      return Row("Keys.lvl", "Keys", 4, 14, 5, 32,
                 "A door opens only for the robot carrying its key: drive onto the key first.\n"
                 "The robot stops at a wall; 11 takes it back the way it came.");
    case 9:
      return Row("Shutters.lvl", "Shutters", 2, 12, 5, 32,
                 "Every command you enter opens a shut shutter and shuts an open one.\n"
                 "A shutter counts once you drive onto it while it is open.");
    case 10:
      return Row("Switches.lvl", "Switches", 4, 13, 5, 32,
                 "Driving onto a switch flips it. Light all three at once.\n"
                 "You can turn while backing up.");
    case 11:
      return Row("Guard.lvl", "Guard", 2, 13, 8, 32,
                 "If the guard meets you, it takes your key back to its place.\n"
                 "Waiting costs no commands: let it pass.");
    case 12:
      return Row("Crossing.lvl", "Crossing", 5, 15, 6, 32,
                 "A key, a door and two switches: the one at the crossing flips on every visit.");
    case 13:
      return Row("NightWatch.lvl", "Night watch", 4, 11, 7, 32,
                 "Key, shutter and guard together. Count your commands, watch the guard.");
  }
  return Row("", "", 0, 0, 0, 32, "");
}

string NameOf(const string&in file) {
  int dot = file.findLast(".");
  return dot < 0 ? file : file.substr(0, dot);
}

// Kept across reloads.
uint current = 0;       // index of the level in play
int commands = 0;       // commands entered on it so far
array<int> used;        // commands of each finished level, in order
bool finished = false;  // the closing screen is up
float screenWidth = 800;
float screenHeight = 600;
// Held for the whole game, so that the goals' sound is not unloaded and loaded again
// with every level.
Resources::SoundBuffer goalSound;

// The interface's bands, in pixels: the board is fitted between them. Constants, not
// variables, so that an edit is not undone by the values a reload restores.
enum Layout {
  kTopBand = 92,
  kBottomBand = 64,
  kRightColumn = 120,  // the beat ball and the history
  kMargin = 16
}

void Announce(uint index) {
  LevelInfo info = Info(index);
  println("level " + NameOf(info.file) + ": " + info.title + " (" + info.width + " x " +
          info.height + " cells of " + info.tile + ", par " + info.par + ")");
}

void Start(uint index) {
  current = index;
  commands = 0;
  Announce(index);
  LoadLevel(Info(index).file);
}

int Sum(const array<int>@ values) {
  int total = 0;
  for (uint i = 0; i < values.length(); i++) total += values[i];
  return total;
}

int TotalPar(uint count) {
  int total = 0;
  for (uint i = 0; i < count; i++) total += Info(i).par;
  return total;
}

void Finish() {
  finished = true;
  println("all " + used.length() + " levels done: " + Sum(used) + " commands, par " +
          TotalPar(used.length()));
  println("type 1 to play again");
}

string Plural(int n, const string&in word) { return n + " " + word + (n == 1 ? "" : "s"); }

float Min(float a, float b) { return a < b ? a : b; }

class Flow {
  void Bind() {
    Hooks::Add("OnCommand", "OnCommand");
    Hooks::Add("OnLevelEnd", "OnLevelEnd");
    Hooks::Add("Text.Entered", "OnText");
    Hooks::Add("Draw", "OnDraw");
    Hooks::Add("DrawUI", "OnDrawUI");
  }

  void OnCommand(const string&in bits, const string&in name) {
    if (finished) return;
    commands++;
    println("command " + bits + " " + name + " (" + commands + " on " +
            NameOf(Info(current).file) + ")");
  }

  void OnLevelEnd() {
    if (finished) return;
    LevelInfo info = Info(current);
    used.insertLast(commands);
    println("level " + NameOf(info.file) + " done: " + Plural(commands, "command") + ", par " +
            info.par);
    if (current + 1 < LevelCount()) {
      Start(current + 1);
    } else {
      Finish();
    }
  }

  // On the closing screen no level is loaded; the game state ignores typing then, so
  // the key comes here.
  void OnText(uint code) {
    if (!finished || code != 49) return;  // '1'
    finished = false;
    used.resize(0);
    Start(0);
  }

  // Fits the board between the interface's bands. Set after the game state has drawn,
  // the view is the one it starts from on the next frame.
  void OnDraw(sf::Renderer@ r) {
    if (finished) {
      // No level: look away from the empty level's robot and the fading tracks.
      r.Center = sf::Vec2(-100000, -100000);
      return;
    }
    LevelInfo info = Info(current);
    if (info.width <= 0 || info.height <= 0) return;
    const float boardWidth = info.width * info.tile;
    const float boardHeight = info.height * info.tile;
    const float roomWidth = screenWidth - kMargin - kRightColumn;
    const float roomHeight = screenHeight - kTopBand - kBottomBand;
    const float scale = Min(roomWidth / boardWidth, roomHeight / boardHeight);  // pixels a unit
    // Where the board's centre should be on screen, as an offset from the window's centre.
    const float dx = (kMargin + roomWidth / 2) - screenWidth / 2;
    const float dy = (kTopBand + roomHeight / 2) - screenHeight / 2;
    sf::Vec2 centre(boardWidth / 2 - dx / scale, boardHeight / 2 - dy / scale);
    r.View = sf::View(centre, sf::Vec2(screenWidth / scale, screenHeight / scale));
  }

  void OnDrawUI(sf::Renderer@ r) {
    screenWidth = r.Size.X;
    screenHeight = r.Size.Y;
    if (finished) {
      DrawClosing(r);
    } else {
      DrawLevel(r);
    }
  }
}

void Label(sf::Renderer@ r, const string&in text, float x, float y, uint size,
           const sf::Color&in colour, bool centred = false) {
  sf::Text t(text);
  t.CharacterSize = size;
  t.Color = colour;
  if (centred) {
    sf::Rect bounds = t.LocalBounds;
    t.Origin = sf::Vec2(bounds.Left + bounds.Width / 2, 0);
  }
  t.Position = sf::Vec2(x, y);
  r.Draw(t);
}

void DrawLevel(sf::Renderer@ r) {
  LevelInfo info = Info(current);
  if (info.file.isEmpty()) return;
  Label(r, "Level " + (current + 1) + " of " + LevelCount() + ": " + info.title, kMargin, 6, 24,
        sf::Color::White);
  sf::Color count = commands <= info.par ? sf::Color(140, 220, 255) : sf::Color(255, 170, 120);
  Label(r, Plural(commands, "command") + "   par " + info.par, 430, 12, 16, count);
  Label(r, info.hint, kMargin, 40, 15, sf::Color(255, 228, 150));
}

void DrawClosing(sf::Renderer@ r) {
  const float w = screenWidth;
  sf::RectangleShape panel(sf::Vec2(560, 440));
  panel.Origin = sf::Vec2(280, 0);
  panel.Position = sf::Vec2(w / 2, 40);
  panel.FillColor = Rgba(20, 26, 40, 230);
  panel.OutlineColor = sf::Color(255, 220, 90);
  panel.OutlineThickness = 2;
  r.Draw(panel);
  Label(r, "All levels cleared!", w / 2, 56, 34, sf::Color(255, 220, 90), true);

  const float name = w / 2 - 240;
  const float usedColumn = w / 2 + 70;
  const float parColumn = w / 2 + 160;
  float y = 112;
  sf::Color head(160, 170, 190);
  Label(r, "level", name, y, 16, head);
  Label(r, "commands", usedColumn, y, 16, head, true);
  Label(r, "par", parColumn, y, 16, head, true);
  y += 28;
  // The rows close up as levels are added, so that the list stays above the way back in.
  const float row = used.length() > 9 ? 250.0f / used.length() : 26.0f;
  const uint size = row < 22 ? 15 : 18;
  for (uint i = 0; i < used.length(); i++) {
    LevelInfo info = Info(i);
    sf::Color colour = used[i] <= info.par ? sf::Color(150, 240, 150) : sf::Color::White;
    Label(r, (i + 1) + ". " + info.title, name, y, size, colour);
    Label(r, "" + used[i], usedColumn, y, size, colour, true);
    Label(r, "" + info.par, parColumn, y, size, colour, true);
    y += row;
  }
  y += 8;
  Label(r, "total", name, y, 20, sf::Color::White);
  Label(r, "" + Sum(used), usedColumn, y, 20, sf::Color::White, true);
  Label(r, "" + TotalPar(used.length()), parColumn, y, 20, sf::Color::White, true);

  // A slow pulse draws the eye to the way back in.
  const float pulse = 0.5 + 0.5 * sin(Time::Total.Seconds * 3);
  Label(r, "Type 1 to play again", w / 2, 424, 24,
        Rgba(255, 255, 255, uint8(120 + 135 * pulse)), true);
}

// The one flow object, with its hook bindings; a reload carries it over.
Flow@ flow;

void OnLoad() {
  goalSound = Resources::GetSoundBuffer("goal.wav");
  @flow = Flow();
  flow.Bind();
  // The game state loads the first level itself, right after the game scripts.
  Announce(current);
}

void OnReload() {
  // A build in between that had no Flow class (renamed, say) could not keep the object:
  // make it again, or the game would stop hearing its hooks.
  if (flow is null) {
    @flow = Flow();
    flow.Bind();
  }
  println("game/flow.as reloaded: level " + (current + 1) + ", " + Plural(commands, "command") +
          " so far");
}
