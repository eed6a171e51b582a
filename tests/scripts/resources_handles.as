// Resource handles from scripts: a default handle of each kind yields null through both
// accessors, and a file that cannot be loaded raises "Failed to load " and its path.
void main() {
  Resources::Texture texture;
  Resources::SoundBuffer buffer;
  Resources::Music music;
  Resources::Font font;
  const Resources::Texture constTexture;
  const Resources::SoundBuffer constBuffer;
  const Resources::Music constMusic;
  const Resources::Font constFont;
  println("empty " + (texture.get_Texture() is null) + " " + (buffer.get_SoundBuffer() is null) +
          " " + (music.get_Music() is null) + " " + (font.get_Font() is null));
  println("const empty " + (constTexture.get_Texture() is null) + " " +
          (constBuffer.get_SoundBuffer() is null) + " " + (constMusic.get_Music() is null) + " " +
          (constFont.get_Font() is null));

  try { texture = Resources::GetTexture("no/such/texture.png"); } catch { println(getExceptionInfo()); }
  try { buffer = Resources::GetSoundBuffer("no/such/sound.wav"); } catch { println(getExceptionInfo()); }
  try { music = Resources::GetMusic("no/such/music.ogg"); } catch { println(getExceptionInfo()); }
  try { font = Resources::GetFont("no/such/font.otf"); } catch { println(getExceptionInfo()); }
  println("still empty " + (texture.get_Texture() is null) + " " +
          (buffer.get_SoundBuffer() is null) + " " + (music.get_Music() is null) + " " +
          (font.get_Font() is null));
}

/* expect:
empty true true true true
const empty true true true true
Failed to load no/such/texture.png
Failed to load no/such/sound.wav
Failed to load no/such/music.ogg
Failed to load no/such/font.otf
still empty true true true true
*/
