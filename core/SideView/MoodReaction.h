#pragma once

#include "core/SideView/Mood.h"

namespace dioravel {

// How the side-view avatar reacts to the run's mood.
struct MoodReaction {
    double sitFactor = 1; // sit weights of the idle choice and the wander end
    double wanderFactor = 1; // wander weight of the idle choice
    double runChance = 0.15; // chance that a wander runs
    bool canRun = true; // running and chasing speed 220, else 80
    double wanderScale = 1; // shortens random wanders and turn-backs
    bool seeksShelter = false;
    int shelterReach = 40; // highest shelter above the ground, px
    int shelterTries = 12;
    bool sitsOnGround = true; // may sit on a surface that is not raised
    double villageChance = 0;
    double villageJumpChance = 0;
    double fidgetRate = 1; // idle motion
    bool shivers = false; // idle motion

    static constexpr MoodReaction of(Mood mood)
    {
        MoodReaction reaction;
        switch (mood) {
        case Mood::calm:
            break;
        case Mood::happy:
            reaction.runChance = 0.3;
            reaction.villageChance = 0.6;
            reaction.villageJumpChance = 0.5;
            reaction.fidgetRate = 2;
            break;
        case Mood::sad:
            reaction.sitFactor = 3;
            reaction.runChance = 0;
            reaction.canRun = false;
            reaction.wanderScale = 0.5;
            reaction.seeksShelter = true;
            break;
        case Mood::icy:
            reaction.wanderFactor = 2;
            reaction.sitsOnGround = false;
            reaction.shivers = true;
            break;
        }
        return reaction;
    }
};

}
