// The game's own state with no game around it: every query of Robot, Board and Level
// answers zero, an empty string or false (the Vec2 by value included), and CanLoad
// loads nothing, since LoadLevel would have nowhere to load to.
void main() {
  sf::Vec2 p = Robot::Position();
  println("robot " + p.X + "," + p.Y + " heading " + Robot::Heading() + " speed " +
          Robot::Speed() + " cell " + Robot::CellX() + "," + Robot::CellY());
  println("board " + Board::Width() + " x " + Board::Height() + " tile " + Board::TileSize() +
          " wall " + Board::IsWall(0, 0) + " " + Board::IsWall(-1, 5));
  println("level '" + Level::File() + "' " + Level::CanLoad("Tutorial1.lvl") + " " +
          Level::CanLoad(""));
  // Vec2 arithmetic straight on the returned value.
  println("length " + (Robot::Position() + sf::Vec2(3, 4)).Length);
}

/* expect:
robot 0,0 heading 0 speed 0 cell 0,0
board 0 x 0 tile 0 wall false false
level '' false false
length 5
*/
