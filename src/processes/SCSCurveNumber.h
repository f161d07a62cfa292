// The SCS curve-number method shared by SCS abstraction and SCS infiltration:
// the antecedent moisture class, the curve number adjusted for it and the
// retention it gives.
#pragma once

enum SCS_moisture_class { SCS_CLASS_I = 1, SCS_CLASS_II = 2, SCS_CLASS_III = 3 };

// Class of the five-day antecedent precipitation P5 (mm) in a month (1-12):
// May to August, I below 1.4 in and III above 2.1 in; other months, I below
// 0.5 in and III above 1.1 in; II otherwise.
SCS_moisture_class SCSMoistureClass(double precip_5day, int month);

// The curve number of class II adjusted to the class, held at most 100: the
// polynomials pass 100 just below it (99 gives 100.22 in class I).
double SCSAdjustedCurveNumber(double CN, SCS_moisture_class moisture_class);

// Retention S = 25.4 (1000/CN - 10) (mm) of a curve number in (0, 100].
double SCSRetention(double CN);

// Direct runoff depth (mm) of a depth P (mm) at retention S and initial
// abstraction Ia (mm): (P - Ia)^2 / (P + S - Ia), and 0 when P <= Ia, decided
// before dividing (a dry step at CN 100 is 0/0).
double SCSRunoffDepth(double P, double S, double Ia);
