#pragma once
// Real resource files for tests, written with the libraries' own savers.

#include <gtest/gtest.h>

#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Graphics/Image.hpp>
#include <cstddef>
#include <string>
#include <vector>

inline void WritePng(const std::string& path, unsigned width, unsigned height) {
  sf::Image image;
  image.create(width, height, sf::Color(40, 200, 40));
  ASSERT_TRUE(image.saveToFile(path)) << path;
}

// A square wave of `frames` sample frames.
inline void WriteWav(const std::string& path, std::size_t frames, unsigned rate = 44100,
                     unsigned channels = 1) {
  sf::OutputSoundFile file;
  ASSERT_TRUE(file.openFromFile(path, rate, channels)) << path;
  std::vector<sf::Int16> samples(frames * channels);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 64 < 32) ? 2000 : -2000;
  file.write(samples.data(), samples.size());
}
