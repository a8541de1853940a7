// The game-over check: a player out of money and means of earning it.
#pragma once

class CheckGameOver {
public:
    // Runs after money is taken. The game-over work fills it in.
    static void Check() {}
};
