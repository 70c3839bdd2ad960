/*
 * Turns an agent's surroundings into one velocity by intersecting half-planes in velocity space.
 * The neighbour pass fills distance-sorted lists through callbacks from the k-d tree; the velocity
 * pass turns these lists into lines, obstacle lines first, and hands them to a chain of linear
 * programs. A line permits the velocities on the left of its direction, and the line builders and
 * solvers all rely on that sign and on unit directions. The new velocity stays in a separate field
 * until update, so neighbours still read the old motion while velocities are being solved.
 */
#include "ai/RVOAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/RVOSimulator.h"
#include "foundation/XLog.h"

namespace RVO {

namespace {

using M = RVOMath;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The left and right legs of the cone from the origin tangent to the disc of `radius` around `p`
// (p at squared distance distSq, outside the disc).
Vector2 LeftLeg(const Vector2& p, float distSq, float radius) {
  // The tangent length comes from Pythagoras, so distSq must not be below the squared radius or
  // the root is not a number. With p = (5, 0) and radius 3, leg is 4 and the result is (20, 15) /
  // 25 = (0.8, 0.6), already of unit length.
  const float leg = std::sqrt(distSq - M::sqr(radius));
  return Vector2(p.x() * leg - p.y() * radius, p.x() * radius + p.y() * leg) / distSq;
}
Vector2 RightLeg(const Vector2& p, float distSq, float radius) {
  // The mirror image of the left leg: p = (5, 0) with radius 3 gives (0.8, -0.6).
  const float leg = std::sqrt(distSq - M::sqr(radius));
  return Vector2(p.x() * leg + p.y() * radius, -p.x() * radius + p.y() * leg) / distSq;
}

std::string Text(float v) {
  std::string text;
  xlog_detail::Append(text, v);
  return text;
}

}  // namespace

// Needs the k-d trees to be built for the current positions. The touching list is cut from the
// agent list, so it has to be collected after the agent query.
void Agent::computeNeighbors() {
  KdTree& tree = simulatorInstance->kdTree_;
  obstacleNeighbors_.clear();
  // Looks as far as the agent can travel at full speed within the obstacle horizon, plus its own
  // radius. A horizon of 2, a speed of 3 and a radius of 0.5 give 6.5, passed on squared as 42.25.
  tree.computeObstacleNeighbors(this, M::sqr(timeHorizonObst_ * maxSpeed_ + radius_));

  agentNeighbors_.clear();
  trafficAgentNeighbors.clear();
  if (maxNeighbors_ > 0) {
    // A local copy, because the query lowers it as the neighbour list fills up; neighborDist_
    // itself must stay as configured.
    float rangeSq = M::sqr(neighborDist_);
    tree.computeAgentNeighbors(this, rangeSq);
    collectTrafficNeighbors();
  }
}

void Agent::collectTrafficNeighbors() {
  trafficAgentNeighbors.clear();
  if (trafficMaxNeighbors <= 0) return;
  // A neighbour out of range does not end the loop: the limit grows with the other agent's radius,
  // so a large agent further down the list may still touch.
  for (const auto& neighbor : agentNeighbors_) {
    if (neighbor.first <= calcAgentNeighborRange(neighbor.second)) {
      trafficAgentNeighbors.push_back(neighbor);
      if (static_cast<int32_t>(trafficAgentNeighbors.size()) >= trafficMaxNeighbors) break;
    }
  }
}

// The relation can be one-sided. An agent needs the other's layer in its colliderWith mask; within
// one layer it also ignores agents of lower priority. With priorities 1 and 2, the first avoids
// the second but not the reverse, while equal priorities avoid each other.
bool Agent::OnInsertAgentNeighbor(const Agent* other) const {
  if (!other || other == this) return false;
  if ((static_cast<int32_t>(colliderWith) & static_cast<int32_t>(other->colliderLayer)) == 0) return false;
  if (colliderLayer == other->colliderLayer) return colliderPriority <= other->colliderPriority;
  return true;
}

float Agent::calcAgentNeighborRange(const Agent* other) const {
  // Squared to match the squared distances stored in agentNeighbors_. Two radii of 0.5 give 1.11,
  // so the limit is 1.2321.
  return M::sqr(radius_ + other->radius_ + 0.11f);
}

// One step of an insertion sort with a capped length. While there is room the list grows; once
// full, the last and farthest entry is overwritten. Needs maxNeighbors_ above 0, which
// computeNeighbors checks before it starts the query, since the index below is taken from the
// list's size.
void Agent::insertAgentNeighbor(const Agent* agent, float& rangeSq) {
  if (!OnInsertAgentNeighbor(agent)) return;
  const float distSq = M::absSq(position_ - agent->position_);
  if (distSq >= rangeSq) return;
  if (static_cast<int32_t>(agentNeighbors_.size()) < maxNeighbors_) agentNeighbors_.emplace_back(distSq, agent);
  size_t i = agentNeighbors_.size() - 1;
  // Shifts farther entries back until the new one fits. With room for two and distances 1 and 4
  // stored, a new 2 replaces the 4. The strict comparison leaves equal distances in order of
  // arrival.
  while (i != 0 && distSq < agentNeighbors_[i - 1].first) {
    agentNeighbors_[i] = agentNeighbors_[i - 1];
    --i;
  }
  agentNeighbors_[i] = {distSq, agent};
  // A full list shrinks the search to its farthest entry, which lets the tree skip boxes that
  // cannot improve it. In the example above the range drops to 2.
  if (static_cast<int32_t>(agentNeighbors_.size()) == maxNeighbors_) rangeSq = agentNeighbors_.back().first;
}

// Unlike the agent list this one has no cap, so the range stays fixed. The nearest-first order
// matters later: AddObstacleLines drops edges already covered by the lines of nearer ones.
void Agent::insertObstacleNeighbor(const Obstacle* obstacle, float rangeSq) {
  const float distSq = M::distSqPointLineSegment(obstacle->point_, obstacle->next_->point_, position_);
  if (distSq >= rangeSq) return;
  obstacleNeighbors_.emplace_back(distSq, obstacle);
  size_t i = obstacleNeighbors_.size() - 1;
  while (i != 0 && distSq < obstacleNeighbors_[i - 1].first) {
    obstacleNeighbors_[i] = obstacleNeighbors_[i - 1];
    --i;
  }
  obstacleNeighbors_[i] = {distSq, obstacle};
}

Vector2 Agent::OnRelativeVelocityByNeighborWithMass(const Agent* other, Vector2& relativeVelocity,
                                                    float& massRatio) {
  // With an own mass of 1 or less the plain reciprocal rule holds: half the avoidance, the actual
  // velocity, and the caller's relativeVelocity left as it came in.
  massRatio = 0.5f;
  const float m = colliderMass;
  const float n = other->colliderMass;
  if (m <= 1.0f) return velocity_;
  // The share follows the other's mass, so the heavier agent yields less. For masses 3 and 1 the
  // ratio is 0.25: this agent counts with the midpoint of its preferred and actual velocity, the
  // other with half its actual velocity. Equal masses give 0.5, where both formulas reduce to the
  // actual velocity.
  const float ratio = n / (m + n);
  massRatio = ratio;
  const Vector2 ownVel = ratio < 0.5f ? prefVelocity_ + 2.0f * ratio * (velocity_ - prefVelocity_)
                                      : 2.0f * (1.0f - ratio) * velocity_;
  const float otherRatio = m / (m + n);
  const Vector2 otherVel =
      otherRatio < 0.5f ? other->prefVelocity_ + 2.0f * otherRatio * (other->velocity_ - other->prefVelocity_)
                        : 2.0f * (1.0f - otherRatio) * other->velocity_;
  relativeVelocity = ownVel - otherVel;
  // Tested here although PrintAgentLog tests it too, so that the message is not built while
  // logging is off.
  if (printAgentLog)
    PrintAgentLog("colliderMass(" + Text(m) + ") | massRatio(" + Text(ratio) + ") | fixedVelocity(" +
                  ownVel.ToString() + ")");
  return ownVel;
}

// Works on an orcaLines_ that holds nothing but obstacle lines, so it must run before agent lines
// are added. An edge contributes at most one line. The forbidden shape is the edge seen from the
// agent, scaled by the inverse horizon and widened by the scaled radius.
void Agent::AddObstacleLines(float invTimeHorizonObst) {
  const float radiusSq = M::sqr(radius_);
  for (const auto& neighbor : obstacleNeighbors_) {
    const Obstacle* obstacle1 = neighbor.second;
    const Obstacle* obstacle2 = obstacle1->next_;
    const Vector2 relativePosition1 = obstacle1->point_ - position_;
    const Vector2 relativePosition2 = obstacle2->point_ - position_;

    // Already covered by a line of an earlier obstacle?
    bool alreadyCovered = false;
    // Covered means that both scaled end points lie on the forbidden side of an existing line, at
    // least the scaled radius deep. The whole cut-off shape then lies there too, and another line
    // would add nothing.
    for (const Line& line : orcaLines_) {
      if (M::det(invTimeHorizonObst * relativePosition1 - line.point, line.direction) -
                  invTimeHorizonObst * radius_ >= -RVO_EPSILON &&
          M::det(invTimeHorizonObst * relativePosition2 - line.point, line.direction) -
                  invTimeHorizonObst * radius_ >= -RVO_EPSILON) {
        alreadyCovered = true;
        break;
      }
    }
    if (alreadyCovered) continue;

    const float distSq1 = M::absSq(relativePosition1);
    const float distSq2 = M::absSq(relativePosition2);
    const Vector2 obstacleVector = obstacle2->point_ - obstacle1->point_;
    // The agent's position projected on the edge: 0 at the first vertex, 1 at the second, outside
    // that range beyond an end. distSqLine below is measured to the endless line, not to the edge,
    // hence the separate tests on s.
    const float s = (-relativePosition1 * obstacleVector) / M::absSq(obstacleVector);
    const float distSqLine = M::absSq(-relativePosition1 - s * obstacleVector);

    Line line;
    if (s < 0.0f && distSq1 <= radiusSq) {
      // Collision with the left vertex; ignored when it is not convex.
      if (obstacle1->convex_) {
        line.point = Vector2(0.0f, 0.0f);
        // At right angles to the direction of the vertex, through zero velocity: the permitted
        // half holds the velocities that do not move closer to it.
        line.direction = M::normalize(Vector2(-relativePosition1.y(), relativePosition1.x()));
        orcaLines_.push_back(line);
      }
      continue;
    }
    if (s > 1.0f && distSq2 <= radiusSq) {
      // Collision with the right vertex; ignored when it is not convex or when the next edge
      // takes care of it.
      if (obstacle2->convex_ && M::det(relativePosition2, obstacle2->direction_) >= 0.0f) {
        line.point = Vector2(0.0f, 0.0f);
        line.direction = M::normalize(Vector2(-relativePosition2.y(), relativePosition2.x()));
        orcaLines_.push_back(line);
      }
      continue;
    }
    if (s >= 0.0f && s < 1.0f && distSqLine <= radiusSq) {
      // Collision with the edge.
      line.point = Vector2(0.0f, 0.0f);
      line.direction = -obstacle1->direction_;
      orcaLines_.push_back(line);
      continue;
    }

    // No collision: the legs. Seen obliquely, both legs come from one vertex; a non-convex
    // vertex makes its leg extend the cut-off line.
    Vector2 leftLegDirection;
    Vector2 rightLegDirection;
    if (s < 0.0f && distSqLine <= radiusSq) {
      if (!obstacle1->convex_) continue;
      // Collapsing both ends into one vertex is what oneVertex detects below, and it also makes
      // the neighbour lookups use the edges on both sides of that vertex. This vertex lies outside
      // the agent's disc, since the collision cases have already left the loop, so the leg
      // formulas hold.
      obstacle2 = obstacle1;
      leftLegDirection = LeftLeg(relativePosition1, distSq1, radius_);
      rightLegDirection = RightLeg(relativePosition1, distSq1, radius_);
    } else if (s > 1.0f && distSqLine <= radiusSq) {
      if (!obstacle2->convex_) continue;
      obstacle1 = obstacle2;
      leftLegDirection = LeftLeg(relativePosition2, distSq2, radius_);
      rightLegDirection = RightLeg(relativePosition2, distSq2, radius_);
    } else {
      leftLegDirection =
          obstacle1->convex_ ? LeftLeg(relativePosition1, distSq1, radius_) : -obstacle1->direction_;
      rightLegDirection =
          obstacle2->convex_ ? RightLeg(relativePosition2, distSq2, radius_) : obstacle1->direction_;
    }

    // A leg pointing into a neighbouring edge is replaced by that edge's direction ("foreign"); a
    // velocity projected on a foreign leg adds no line.
    const Obstacle* leftNeighbor = obstacle1->previous_;
    bool isLeftLegForeign = false;
    bool isRightLegForeign = false;
    if (obstacle1->convex_ && M::det(leftLegDirection, -leftNeighbor->direction_) >= 0.0f) {
      leftLegDirection = -leftNeighbor->direction_;
      isLeftLegForeign = true;
    }
    if (obstacle2->convex_ && M::det(rightLegDirection, obstacle2->direction_) <= 0.0f) {
      rightLegDirection = obstacle2->direction_;
      isRightLegForeign = true;
    }

    // The cut-off centres, and the current velocity projected on the obstacle's velocity cone.
    const Vector2 leftCutoff = invTimeHorizonObst * (obstacle1->point_ - position_);
    const Vector2 rightCutoff = invTimeHorizonObst * (obstacle2->point_ - position_);
    const Vector2 cutoffVec = rightCutoff - leftCutoff;
    const bool oneVertex = obstacle1 == obstacle2;
    // Where the velocity falls along the cut-off segment, 0 at the left end and 1 at the right. A
    // single vertex has a segment of length zero; the fixed 0.5 avoids dividing by it and keeps
    // the tests for t below 0 and above 1 from matching.
    const float t = oneVertex ? 0.5f : ((velocity_ - leftCutoff) * cutoffVec) / M::absSq(cutoffVec);
    const float tLeft = (velocity_ - leftCutoff) * leftLegDirection;
    const float tRight = (velocity_ - rightCutoff) * rightLegDirection;

    if ((t < 0.0f && tLeft < 0.0f) || (oneVertex && tLeft < 0.0f && tRight < 0.0f)) {
      // On the left cut-off circle.
      const Vector2 unitW = M::normalize(velocity_ - leftCutoff);
      // unitW turned clockwise, so the permitted left side faces away from the circle's centre.
      line.direction = Vector2(unitW.y(), -unitW.x());
      line.point = leftCutoff + radius_ * invTimeHorizonObst * unitW;
      orcaLines_.push_back(line);
      continue;
    }
    if (t > 1.0f && tRight < 0.0f) {
      // On the right cut-off circle.
      const Vector2 unitW = M::normalize(velocity_ - rightCutoff);
      line.direction = Vector2(unitW.y(), -unitW.x());
      line.point = rightCutoff + radius_ * invTimeHorizonObst * unitW;
      orcaLines_.push_back(line);
      continue;
    }

    // On the cut-off line, the left leg or the right leg, whichever is nearest.
    const float distSqCutoff =
        (t < 0.0f || t > 1.0f || oneVertex) ? kInfinity : M::absSq(velocity_ - (leftCutoff + t * cutoffVec));
    // Infinity rules out a part the velocity does not project on. The circle cases above have
    // taken the velocities that miss all three, so one finite distance remains.
    const float distSqLeft =
        tLeft < 0.0f ? kInfinity : M::absSq(velocity_ - (leftCutoff + tLeft * leftLegDirection));
    const float distSqRight =
        tRight < 0.0f ? kInfinity : M::absSq(velocity_ - (rightCutoff + tRight * rightLegDirection));

    if (distSqCutoff <= distSqLeft && distSqCutoff <= distSqRight) {
      // An agent facing the edge is on its right, so reversing the edge puts the agent's side on
      // the permitted left. The point is moved out by the scaled radius along that side's normal.
      line.direction = -obstacle1->direction_;
      line.point = leftCutoff + radius_ * invTimeHorizonObst * Vector2(-line.direction.y(), line.direction.x());
      orcaLines_.push_back(line);
    } else if (distSqLeft <= distSqRight) {
      if (isLeftLegForeign) continue;
      line.direction = leftLegDirection;
      line.point = leftCutoff + radius_ * invTimeHorizonObst * Vector2(-line.direction.y(), line.direction.x());
      orcaLines_.push_back(line);
    } else {
      if (isRightLegForeign) continue;
      // Reversed, unlike the left leg: the space outside the cone lies to the right of the right
      // leg, and a line permits its left.
      line.direction = -rightLegDirection;
      line.point = rightCutoff + radius_ * invTimeHorizonObst * Vector2(-line.direction.y(), line.direction.x());
      orcaLines_.push_back(line);
    }
  }
}

// The order of the lines matters: linearProgram3 takes the first numObstLines as fixed and may
// relax the ones after them. Both horizons are divided by and must not be zero.
void Agent::computeNewVelocity() {
  orcaLines_.clear();
  AddObstacleLines(1.0f / timeHorizonObst_);
  const size_t numObstLines = orcaLines_.size();
  const float invTimeHorizon = 1.0f / timeHorizon_;

  for (const auto& neighbor : agentNeighbors_) {
    const Agent* other = neighbor.second;
    const Vector2 relativePosition = other->position_ - position_;
    Vector2 relativeVelocity = velocity_ - other->velocity_;
    float massRatio = 0.5f;
    // May replace relativeVelocity and massRatio, so it has to come before w and u are derived
    // from them.
    const Vector2 ownVelocity = OnRelativeVelocityByNeighborWithMass(other, relativeVelocity, massRatio);
    const float distSq = M::absSq(relativePosition);
    const float combinedRadius = radius_ + other->radius_;
    const float combinedRadiusSq = M::sqr(combinedRadius);

    Line line;
    Vector2 u;
    if (distSq > combinedRadiusSq) {
      // No collision. w runs from the cut-off centre to the relative velocity.
      const Vector2 w = relativeVelocity - invTimeHorizon * relativePosition;
      const float wLengthSq = M::absSq(w);
      const float dotProduct1 = w * relativePosition;
      // Tells whether the nearest boundary is the round cap or a leg: w must point back towards
      // the agent, at an angle inside the two tangent points.
      if (dotProduct1 < 0.0f && M::sqr(dotProduct1) > combinedRadiusSq * wLengthSq) {
        // On the cut-off circle.
        const float wLength = std::sqrt(wLengthSq);
        const Vector2 unitW = w / wLength;
        line.direction = Vector2(unitW.y(), -unitW.x());
        // The smallest change that brings the relative velocity to the boundary. With a combined
        // radius of 1, a horizon of 2, the other at (4, 0) and a relative velocity of (1.8, 0), w
        // is (-0.2, 0) and u is (0.5 - 0.2) * (-1, 0) = (-0.3, 0), giving 1.5, the rim of the disc
        // around (2, 0).
        u = (combinedRadius * invTimeHorizon - wLength) * unitW;
      } else {
        // On a leg.
        if (M::det(relativePosition, w) > 0.0f) {
          // The left leg keeps its direction and the right one is reversed, so that in both cases
          // the permitted left side lies outside the cone.
          line.direction = LeftLeg(relativePosition, distSq, combinedRadius);
        } else {
          line.direction = -RightLeg(relativePosition, distSq, combinedRadius);
        }
        const float dotProduct2 = relativeVelocity * line.direction;
        u = dotProduct2 * line.direction - relativeVelocity;
      }
    } else {
      // Collision: the cut-off circle of one move (time step times move step).
      const float invTimeStep = 1.0f / (simulatorInstance->moveStep_ * simulatorInstance->timeStep_);
      // Overlapping agents are to be separated within a single move, so the horizon is replaced by
      // the same product that update() multiplies the velocity by. The two must stay in step.
      const Vector2 w = relativeVelocity - invTimeStep * relativePosition;
      const float wLength = M::abs(w);
      const Vector2 unitW = w / wLength;
      line.direction = Vector2(unitW.y(), -unitW.x());
      u = (combinedRadius * invTimeStep - wLength) * unitW;
    }
    // This agent takes only its share of the change: with massRatio 0.5 and u = (-0.3, 0) the line
    // passes through its velocity shifted by (-0.15, 0).
    line.point = ownVelocity + massRatio * u;
    orcaLines_.push_back(line);
  }

  const size_t lineFail = linearProgram2(orcaLines_, maxSpeed_, prefVelocity_, false, newVelocity_);
  // Reached when no velocity satisfies all lines. newVelocity_ then holds the best result for the
  // lines before lineFail, which is where the relaxed solve starts.
  if (lineFail < orcaLines_.size()) linearProgram3(orcaLines_, numObstLines, lineFail, maxSpeed_, newVelocity_);

  // A value that is not a number would reach velocity_ and position_ in update(), and from there
  // the tree and the neighbours.
  if (std::isnan(newVelocity_.x())) newVelocity_ = Vector2(0.0f, 0.0f);

  const auto touching = static_cast<int32_t>(trafficAgentNeighbors.size());
  if (trafficMaxNeighbors > 0 && touching >= 1) {
    // The more agents touch, the slower, down to trafficMinAtten. With a limit of 4 and 0.5 for
    // trafficAttenVelocity, two touching agents give 0.5 * (1 - 2/4) = 0.25; four give 0, raised
    // to the default minimum of 0.2. The list is capped at the limit, so the bracket does not go
    // negative.
    const float factor =
        std::max(trafficMinAtten, trafficAttenVelocity * (1.0f - static_cast<float>(touching) /
                                                                      static_cast<float>(trafficMaxNeighbors)));
    newVelocity_ *= factor;
    if (printAgentLog) PrintAgentLog("trafficFactor=" + Text(factor));
  }
}

// Must wait until the other agents have solved their velocities too, as they read this agent's
// velocity_ and position_.
void Agent::update() {
  velocity_ = newVelocity_;
  position_ += velocity_ * simulatorInstance->moveStep_ * simulatorInstance->timeStep_;
}

// Finds the best point on one line, within the speed disc and the lines before it. Points are
// written as line.point + t * direction, and the constraints narrow the interval from tLeft to
// tRight. On failure result is left untouched.
bool Agent::linearProgram1(const std::vector<Line>& lines, size_t lineNo, float radius, const Vector2& optVelocity,
                           bool directionOpt, Vector2& result) {
  const Line& line = lines[lineNo];
  const float dotProduct = line.point * line.direction;
  // From solving |point + t * direction| = radius for t, which needs a unit direction. The point
  // (0, 3) with direction (1, 0) and radius 5 gives 16, so t runs from -4 to 4.
  const float discriminant = M::sqr(dotProduct) + M::sqr(radius) - M::absSq(line.point);
  // The speed disc misses the line altogether.
  if (discriminant < 0.0f) return false;

  const float sqrtDiscriminant = std::sqrt(discriminant);
  float tLeft = -dotProduct - sqrtDiscriminant;
  float tRight = -dotProduct + sqrtDiscriminant;

  for (size_t i = 0; i < lineNo; ++i) {
    const float denominator = M::det(line.direction, lines[i].direction);
    const float numerator = M::det(lines[i].direction, line.point - lines[i].point);
    if (std::fabs(denominator) <= RVO_EPSILON) {
      // (Almost) parallel: line i either excludes this line entirely or does not bound it.
      if (numerator < 0.0f) return false;
      continue;
    }
    // Where the two lines cross, measured along this one. For a line along the x axis from the
    // origin and line i through (2, 0) pointing up, both determinants give a t of 2, and the
    // permitted left of line i caps tRight there.
    const float t = numerator / denominator;
    if (denominator >= 0.0f) {
      tRight = std::min(tRight, t);  // line i bounds this line on the right
    } else {
      tLeft = std::max(tLeft, t);  // on the left
    }
    if (tLeft > tRight) return false;
  }

  // Maximising along a direction puts the optimum at an end of the interval; otherwise the point
  // nearest optVelocity is its projection, clamped to the interval.
  if (directionOpt) {
    result = optVelocity * line.direction > 0.0f ? line.point + tRight * line.direction
                                                 : line.point + tLeft * line.direction;
  } else {
    const float t = line.direction * (optVelocity - line.point);
    if (t < tLeft) {
      result = line.point + tLeft * line.direction;
    } else if (t > tRight) {
      result = line.point + tRight * line.direction;
    } else {
      result = line.point + t * line.direction;
    }
  }
  return true;
}

// Adds the lines one at a time and moves the result only when the next line excludes it. Returns
// the number of lines on success, or else the index of the first line that cannot be met, with
// result still meeting those before it.
size_t Agent::linearProgram2(const std::vector<Line>& lines, float radius, const Vector2& optVelocity,
                             bool directionOpt, Vector2& result) {
  if (directionOpt) {
    // optVelocity is a unit direction here.
    result = optVelocity * radius;
  } else if (M::absSq(optVelocity) > M::sqr(radius)) {
    result = M::normalize(optVelocity) * radius;
  } else {
    result = optVelocity;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (M::det(lines[i].direction, lines[i].point - result) > 0.0f) {
      // The result violates line i: the new optimum lies on it.
      const Vector2 tempResult = result;
      if (!linearProgram1(lines, i, radius, optVelocity, directionOpt, result)) {
        result = tempResult;
        return i;
      }
    }
  }
  return lines.size();
}

// Finds the velocity whose largest violation of the agent lines is smallest. distance is that
// violation so far; lines before beginLine are already met.
void Agent::linearProgram3(const std::vector<Line>& lines, size_t numObstLines, size_t beginLine, float radius,
                           Vector2& result) {
  float distance = 0.0f;
  for (size_t i = beginLine; i < lines.size(); ++i) {
    if (M::det(lines[i].direction, lines[i].point - result) <= distance) continue;
    // The result violates line i by more than the current distance. Obstacle lines stay as they
    // are; each earlier agent line is replaced by its bisector with line i.
    std::vector<Line> projLines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(numObstLines));
    for (size_t j = numObstLines; j < i; ++j) {
      Line line;
      const float determinant = M::det(lines[i].direction, lines[j].direction);
      if (std::fabs(determinant) <= RVO_EPSILON) {
        if (lines[i].direction * lines[j].direction > 0.0f) continue;  // same direction
        // For the limits y >= 1 and y <= -1 this gives a point on y = 0, where both are violated
        // by 1.
        line.point = 0.5f * (lines[i].point + lines[j].point);          // opposite directions
      } else {
        line.point = lines[i].point +
                     (M::det(lines[j].direction, lines[i].point - lines[j].point) / determinant) * lines[i].direction;
      }
      // On the permitted side of this line, line j is violated no more than line i. Lines of the
      // same direction were skipped above because this difference would be close to zero and could
      // not be normalised.
      line.direction = M::normalize(lines[j].direction - lines[i].direction);
      projLines.push_back(line);
    }
    const Vector2 tempResult = result;
    // Pushes the result as far as possible towards the permitted side of line i, whose left normal
    // is passed as the direction to maximise.
    if (linearProgram2(projLines, radius, Vector2(-lines[i].direction.y(), lines[i].direction.x()), true, result) <
        projLines.size()) {
      // Only floating-point error can get here: the result was feasible. Keep the old one.
      result = tempResult;
    }
    // Later lines now matter only if they are violated by more than this.
    distance = M::det(lines[i].direction, lines[i].point - result);
  }
}

void Agent::PrintAgentLog(const std::string& message) const {
  if (!printAgentLog) return;
  XLog::LogWarning("[agentId(", id_, ")] | ", message);
}

}  // namespace RVO
